#pragma once
// The VX16-T's holding registers and the code lists behind its list fields. One table per fact:
// the window's list entries, the decoder's list sizes and the simulated module all read these.

#include "protocol/texts.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vx16t {

namespace reg {
inline constexpr std::uint16_t kModuleTemp = 0x0005;  // signed tenths, -2048 = no reading
inline constexpr std::uint16_t kStation = 0x001E;     // the module's own station address
inline constexpr std::uint16_t kBaudCode = 0x001F;    // index into kBaudCodeEntries
inline constexpr std::uint16_t kRandomId = 0x0021;    // unsigned, may repeat between modules
inline constexpr std::uint16_t kStopCode = 0x0022;    // index into kStopCodeEntries
inline constexpr std::uint16_t kParityCode = 0x0023;  // index into kParityCodeEntries
inline constexpr std::uint16_t kRestart = 0x0025;     // write kRestartCode to restart
inline constexpr std::uint16_t kTempFirst = 0x0028;   // CH1..CH8 live temperature, signed tenths
inline constexpr std::uint16_t kOffsetFirst = 0x01F4; // CH1..CH8 offset correction, signed tenths
inline constexpr std::uint16_t kTypeFirst = 0x0258;   // CH1..CH8 thermocouple type code
inline constexpr int kChannels = 8;
// The port scan's probe reads 0x0000..0x0004; the module answers it, the values mean nothing.
inline constexpr std::uint16_t kProbeFirst = 0x0000;
inline constexpr std::uint16_t kProbeCount = 5;
} // namespace reg

// The value that the module requires in the restart register before it restarts.
inline constexpr std::uint16_t kRestartCode = 0xA55A;

// A temperature register holding this value has no valid reading (open thermocouple).
inline constexpr std::int16_t kNoReading = -2048;

// Module line-rate codes: the code is the entry index of the window's list. Codes 0 and 1 are
// labelled "不支持" (not supported) but can be chosen and sent; their rate is given as 0.
struct BaudCodeEntry {
    std::string_view text;
    std::int32_t rate;
};
inline constexpr std::string_view kNotSupportedText = VX16T_TRANSLATE_NOOP("protocol", "不支持");
// clang-format off
inline constexpr std::array<BaudCodeEntry, 12> kBaudCodeEntries{{
    {kNotSupportedText, 0}, {kNotSupportedText, 0}, {"1200", 1200}, {"2400", 2400}, {"4800", 4800},
    {"9600", 9600}, {"19200", 19200}, {"38400", 38400}, {"43000", 43000}, {"56000", 56000},
    {"57600", 57600}, {"115200", 115200},
}};
// clang-format on
// The baud-rate list never keeps 43000 selected: it turns into 9600.
inline constexpr int kBaudCode43000 = 8;
inline constexpr int kBaudCode9600 = 5;

// Module stop-bit codes.
inline constexpr std::array<std::string_view, 3> kStopCodeEntries{"1.0", "1.5", "2.0"};
// Module parity codes.
inline constexpr std::array<std::string_view, 3> kParityCodeEntries{"NONE", "ODD", "EVEN"};
// Thermocouple type codes, per channel.
inline constexpr std::array<std::string_view, 8> kTypeEntries{"K", "J", "R", "S",
                                                              "T", "E", "B", "N"};

// What a register's value stands for, and so how it reads to a technician.
enum class ValueKind : std::uint8_t {
    Temperature, // signed tenths of a degree; kNoReading is an open channel
    Tenths,      // signed tenths of a degree (offsets)
    Unsigned,    // a plain number (station address, identifier)
    BaudCode,    // the module's rate code, shown as the rate
    StopCode,    // the module's stop-bit code, shown as 1, 1.5 or 2
    ParityCode,  // the module's parity code, shown as NONE, ODD or EVEN
    TypeCode,    // the thermocouple type code, shown as K, J, R, S, T, E, B or N
};

} // namespace vx16t
