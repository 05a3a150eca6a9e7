#pragma once
// The bus search: which stations answer on one line. Each station is asked for its random
// identifier with one short read; a module that answers is then asked for its first
// temperature. Station 0 is never asked: every module answers it, all at once.

#include "frame.h"
#include "modbus.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vx16t {

inline constexpr std::uint8_t kFirstSearchStation = 1;
inline constexpr std::uint8_t kLastSearchStation = kHighestStation;

// The frames of the two reads, as the window's buttons send them ("读取" of the ID, "读取CH1"),
// addressed to `station`.
Bytes IdentifierRequest(std::uint8_t station);
Bytes FirstTemperatureRequest(std::uint8_t station);

// How long to wait for the answer to one of these reads at `baud`: the request and the 7-byte
// reply on the line at 11 bits a character (the longest framing, 8 data bits with parity or two
// stop bits), the 3.5-character silence before the module may answer, and `margin` for the
// module's own turnaround. 9600 baud: (8 + 7) * 1146 us + 4010 us = 21.2 ms, plus the margin.
std::chrono::microseconds SearchReplyTimeout(std::int32_t baud, std::chrono::microseconds margin);

enum class SearchAnswer : std::uint8_t {
    Silent,    // nothing came back
    Module,    // one well-formed reply from the station asked
    Collision, // bytes that are no single reply: two modules at once, or a damaged reply
    Exception, // the station answered with a Modbus exception
};

struct SearchReply {
    SearchAnswer answer = SearchAnswer::Silent;
    std::uint16_t value = 0;        // Module: the register read
    std::uint8_t exceptionCode = 0; // Exception: its code
};

// Judges everything received after `request` up to the time-out. More bytes than one reply, a
// wrong CRC, another station or a wrong byte count is a collision; never decoded. A gateway's
// exception 0A or 0B (no path, no answer from the station) is silence.
SearchReply JudgeSearchReply(ByteView request, ByteView received);

// Every rate a module can be set to, slowest first: the rates of the baud-rate code list but
// 43000, which the window's list never keeps (the PC side lacks it).
std::vector<std::int32_t> ModuleRates();

// The stations of a list text: numbers and ranges separated by commas, "1-247", "1,5,17",
// "1-10,20". Each station 1..247, ascending and without repeats in the result. std::nullopt for
// an empty list, a station outside 1..247, a range whose end is below its start, or other text.
std::optional<std::vector<std::uint8_t>> ParseStationList(std::string_view text);

} // namespace vx16t
