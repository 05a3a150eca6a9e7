/*
 * Turns a button and the current field values into the hex text of a Modbus request, with no CRC
 * appended. One constant table holds a row per button, and a compile-time check parses each row's
 * literal and compares it with the numeric columns. At run time a row is found by button name, or
 * by function, register and count, and goes to RunHandler. That puts the station byte first, then
 * the literal, then value bytes made by the row's rule. No state is kept between calls: input that
 * cannot be encoded comes back as an outcome value, without any text.
 */
#include "protocol/catalogue.h"

#include "protocol/modbus.h"
#include "protocol/registers.h"
#include "protocol/texts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace vx16t {

namespace {

using F = Field;
using R = ValueRule;

// Field groups that operations read or blank; spans into these make up the table.
constexpr std::array<Field, 1> kfhGPRSaddr{F::fhGPRSaddr};
// Input of Command6 only; the matching read, Command7, blanks nothing.
constexpr std::array<Field, 1> kbt{F::bt};
// Serves both directions: Command65 blanks this field before reading, and Command64 takes its
// selection as input. kusart_PS is used the same way.
constexpr std::array<Field, 1> kusart_stop{F::usart_stop};
constexpr std::array<Field, 1> kusart_PS{F::usart_PS};
constexpr std::array<Field, 1> krandom_ID{F::random_ID};
// Channel order matters, because one(kTemps, n) pairs entry n with register 0x0028 + n in the
// single reads.
constexpr std::array<Field, 8> kTemps{F::CH1, F::CH2, F::CH3, F::CH4,
                                      F::CH5, F::CH6, F::CH7, F::CH8};
// The order here is also the order on the wire: the block write Command19 encodes these fields
// from front to back into registers 0x01F4 to 0x01FB, so swapping two entries would swap two
// channels' offsets.
constexpr std::array<Field, 8> kOffsets{F::just1, F::just2, F::just3, F::just4,
                                        F::just5, F::just6, F::just7, F::just8};
// Used only as input of the type writes, where entry n belongs to register 0x0258 + n. The type
// reads blank nothing.
constexpr std::array<Field, 8> kTypes{F::Array_type_CH1, F::Array_type_CH2, F::Array_type_CH3,
                                      F::Array_type_CH4, F::Array_type_CH5, F::Array_type_CH6,
                                      F::Array_type_CH7, F::Array_type_CH8};
// An empty span, for rows that read no field or blank none. A row whose rule is ListCode must not
// use it as inputs, since RunHandler calls front() on them.
constexpr std::span<const Field> kNone{};

// Gives a one-field span of a channel group, with channel counted from 0 to 7: one(kTemps, 4) is
// CH5. The span points into the array passed in, so that array must outlive the table; the groups
// above do, being constants at namespace scope.
constexpr std::span<const Field> one(const std::array<Field, 8>& group, int channel)
{
    return std::span<const Field>(group).subspan(static_cast<std::size_t>(channel), 1);
}

// clang-format off
// The restart literal carries kRestartCode (0xA55A) high byte first.
constexpr std::array<Operation, 56> kOperations{{
    // button       caption       kind fn    first  n  st0    literal                     rule            inputs              blanked              needsSel
    // Module station address
    {"Command20", VX16T_TRANSLATE_NOOP("protocol", "读取"),      9, 0x03, 0x001E, 1, false, " 03 00 1E 00 01",       R::None,        kNone,              kfhGPRSaddr,         false},
    {"Command21", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x001E, 1, false, " 06 00 1E ",            R::StationAddr, kfhGPRSaddr,        kNone,               false},
    // Module baud rate
    {"Command7",  VX16T_TRANSLATE_NOOP("protocol", "读取"),     10, 0x03, 0x001F, 1, false, " 03 00 1F 00 01",       R::None,        kNone,              kNone,               false},
    {"Command6",  VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x001F, 1, false, " 06 00 1F 00 ",         R::ListCode,    kbt,                kNone,               true},
    // Module stop bits
    {"Command65", VX16T_TRANSLATE_NOOP("protocol", "读取"),     50, 0x03, 0x0022, 1, false, " 03 00 22 00 01",       R::None,        kNone,              kusart_stop,         false},
    {"Command64", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x0022, 1, false, " 06 00 22 00 ",         R::ListCode,    kusart_stop,        kNone,               true},
    // Module parity
    {"Command57", VX16T_TRANSLATE_NOOP("protocol", "读取"),     51, 0x03, 0x0023, 1, false, " 03 00 23 00 01",       R::None,        kNone,              kusart_PS,           false},
    {"Command60", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x0023, 1, false, " 06 00 23 00 ",         R::ListCode,    kusart_PS,          kNone,               true},
    // Random identifier and restart
    {"Command58", VX16T_TRANSLATE_NOOP("protocol", "读取"),     15, 0x03, 0x0021, 1, false, " 03 00 21 00 01",       R::None,        kNone,              krandom_ID,          false},
    {"Command59", VX16T_TRANSLATE_NOOP("protocol", "重启模块"),  0, 0x06, 0x0025, 1, false, " 06 00 25 A5 5A",       R::None,        kNone,              kNone,               false},
    // Live temperatures
    {"Command8",  VX16T_TRANSLATE_NOOP("protocol", "读取CH1"),   2, 0x03, 0x0028, 1, false, " 03 00 28 00 01",       R::None,        kNone,              one(kTemps, 0),      false},
    {"Command9",  VX16T_TRANSLATE_NOOP("protocol", "读取CH2"),   3, 0x03, 0x0029, 1, false, " 03 00 29 00 01",       R::None,        kNone,              one(kTemps, 1),      false},
    {"Command10", VX16T_TRANSLATE_NOOP("protocol", "读取CH3"),   4, 0x03, 0x002A, 1, false, " 03 00 2A 00 01",       R::None,        kNone,              one(kTemps, 2),      false},
    {"Command11", VX16T_TRANSLATE_NOOP("protocol", "读取CH4"),   5, 0x03, 0x002B, 1, false, " 03 00 2B 00 01",       R::None,        kNone,              one(kTemps, 3),      false},
    {"Command31", VX16T_TRANSLATE_NOOP("protocol", "读取CH5"),  11, 0x03, 0x002C, 1, false, " 03 00 2C 00 01",       R::None,        kNone,              one(kTemps, 4),      false},
    {"Command30", VX16T_TRANSLATE_NOOP("protocol", "读取CH6"),  12, 0x03, 0x002D, 1, false, " 03 00 2D 00 01",       R::None,        kNone,              one(kTemps, 5),      false},
    {"Command29", VX16T_TRANSLATE_NOOP("protocol", "读取CH7"),  13, 0x03, 0x002E, 1, false, " 03 00 2E 00 01",       R::None,        kNone,              one(kTemps, 6),      false},
    {"Command28", VX16T_TRANSLATE_NOOP("protocol", "读取CH8"),  14, 0x03, 0x002F, 1, false, " 03 00 2F 00 01",       R::None,        kNone,              one(kTemps, 7),      false},
    {"Command12", VX16T_TRANSLATE_NOOP("protocol", "读取所有"),  6, 0x03, 0x0028, 8, true,  "00 03 00 28 00 08",     R::None,        kNone,              kTemps,              false},
    // Offsets
    {"Command2",  VX16T_TRANSLATE_NOOP("protocol", "读取"),     31, 0x03, 0x01F4, 1, false, " 03 01 F4 00 01",       R::None,        kNone,              one(kOffsets, 0),    false},
    {"Command14", VX16T_TRANSLATE_NOOP("protocol", "读取"),     32, 0x03, 0x01F5, 1, false, " 03 01 F5 00 01",       R::None,        kNone,              one(kOffsets, 1),    false},
    {"Command16", VX16T_TRANSLATE_NOOP("protocol", "读取"),     33, 0x03, 0x01F6, 1, false, " 03 01 F6 00 01",       R::None,        kNone,              one(kOffsets, 2),    false},
    {"Command18", VX16T_TRANSLATE_NOOP("protocol", "读取"),     34, 0x03, 0x01F7, 1, true,  "00 03 01 F7 00 01",     R::None,        kNone,              one(kOffsets, 3),    false},
    {"Command39", VX16T_TRANSLATE_NOOP("protocol", "读取"),     35, 0x03, 0x01F8, 1, false, " 03 01 F8 00 01",       R::None,        kNone,              one(kOffsets, 4),    false},
    {"Command36", VX16T_TRANSLATE_NOOP("protocol", "读取"),     36, 0x03, 0x01F9, 1, false, " 03 01 F9 00 01",       R::None,        kNone,              one(kOffsets, 5),    false},
    {"Command34", VX16T_TRANSLATE_NOOP("protocol", "读取"),     37, 0x03, 0x01FA, 1, false, " 03 01 Fa 00 01",       R::None,        kNone,              one(kOffsets, 6),    false},
    {"Command32", VX16T_TRANSLATE_NOOP("protocol", "读取"),     38, 0x03, 0x01FB, 1, false, " 03 01 Fb 00 01",       R::None,        kNone,              one(kOffsets, 7),    false},
    {"Command22", VX16T_TRANSLATE_NOOP("protocol", "读取所有"), 39, 0x03, 0x01F4, 8, false, " 03 01 F4 00 08",       R::None,        kNone,              kOffsets,            false},
    {"Command3",  VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x01F4, 1, false, " 06 01 F4 ",            R::Offset,      one(kOffsets, 0),   kNone,               false},
    {"Command13", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x01F5, 1, false, " 06 01 F5 ",            R::Offset,      one(kOffsets, 1),   kNone,               false},
    {"Command15", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x01F6, 1, false, " 06 01 F6 ",            R::Offset,      one(kOffsets, 2),   kNone,               false},
    {"Command17", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x01F7, 1, false, " 06 01 F7 ",            R::Offset,      one(kOffsets, 3),   kNone,               false},
    {"Command38", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x01F8, 1, false, " 06 01 F8 ",            R::Offset,      one(kOffsets, 4),   kNone,               false},
    {"Command37", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x01F9, 1, false, " 06 01 F9 ",            R::Offset,      one(kOffsets, 5),   kNone,               false},
    {"Command35", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x01FA, 1, false, " 06 01 Fa ",            R::Offset,      one(kOffsets, 6),   kNone,               false},
    {"Command33", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x01FB, 1, false, " 06 01 Fb ",            R::Offset,      one(kOffsets, 7),   kNone,               false},
    {"Command19", VX16T_TRANSLATE_NOOP("protocol", "设置所有"),  0, 0x10, 0x01F4, 8, false, " 10 01 F4 00 08 10 ",   R::OffsetBlock, kOffsets,           kNone,               false},
    // Thermocouple types (hidden panel)
    {"Command27", VX16T_TRANSLATE_NOOP("protocol", "读取CH1"),  20, 0x03, 0x0258, 1, false, " 03 02 58 00 01",       R::None,        kNone,              kNone,               false},
    {"Command40", VX16T_TRANSLATE_NOOP("protocol", "读取CH2"),  21, 0x03, 0x0259, 1, false, " 03 02 59 00 01",       R::None,        kNone,              kNone,               false},
    {"Command42", VX16T_TRANSLATE_NOOP("protocol", "读取CH3"),  22, 0x03, 0x025A, 1, false, " 03 02 5a 00 01",       R::None,        kNone,              kNone,               false},
    {"Command44", VX16T_TRANSLATE_NOOP("protocol", "读取CH4"),  23, 0x03, 0x025B, 1, false, " 03 02 5b 00 01",       R::None,        kNone,              kNone,               false},
    {"Command46", VX16T_TRANSLATE_NOOP("protocol", "读取CH5"),  24, 0x03, 0x025C, 1, false, " 03 02 5c 00 01",       R::None,        kNone,              kNone,               false},
    {"Command48", VX16T_TRANSLATE_NOOP("protocol", "读取CH6"),  25, 0x03, 0x025D, 1, false, " 03 02 5d 00 01",       R::None,        kNone,              kNone,               false},
    {"Command50", VX16T_TRANSLATE_NOOP("protocol", "读取CH7"),  26, 0x03, 0x025E, 1, false, " 03 02 5e 00 01",       R::None,        kNone,              kNone,               false},
    {"Command52", VX16T_TRANSLATE_NOOP("protocol", "读取CH8"),  27, 0x03, 0x025F, 1, false, " 03 02 5f 00 01",       R::None,        kNone,              kNone,               false},
    {"Command54", VX16T_TRANSLATE_NOOP("protocol", "读取所有"), 28, 0x03, 0x0258, 8, false, " 03 02 58 00 08",       R::None,        kNone,              kNone,               false},
    {"Command26", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x0258, 1, false, " 06 02 58 00 ",         R::ListCode,    one(kTypes, 0),     kNone,               false},
    {"Command41", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x0259, 1, false, " 06 02 59 00 ",         R::ListCode,    one(kTypes, 1),     kNone,               false},
    {"Command43", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x025A, 1, false, " 06 02 5a 00 ",         R::ListCode,    one(kTypes, 2),     kNone,               false},
    {"Command45", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x025B, 1, false, " 06 02 5b 00 ",         R::ListCode,    one(kTypes, 3),     kNone,               false},
    {"Command47", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x025C, 1, false, " 06 02 5c 00 ",         R::ListCode,    one(kTypes, 4),     kNone,               false},
    {"Command49", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x025D, 1, false, " 06 02 5d 00 ",         R::ListCode,    one(kTypes, 5),     kNone,               false},
    {"Command51", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x025E, 1, false, " 06 02 5e 00 ",         R::ListCode,    one(kTypes, 6),     kNone,               false},
    {"Command53", VX16T_TRANSLATE_NOOP("protocol", "设置"),      0, 0x06, 0x025F, 1, false, " 06 02 5f 00 ",         R::ListCode,    one(kTypes, 7),     kNone,               false},
    {"Command55", VX16T_TRANSLATE_NOOP("protocol", "设置所有"),  0, 0x10, 0x0258, 8, false, " 10 02 58 00 08 10 00 ", R::TypeBlock,  kTypes,             kNone,               false},
    // Module temperature (hidden panel)
    {"Command25", VX16T_TRANSLATE_NOOP("protocol", "读取"),      8, 0x03, 0x0005, 1, false, " 03 00 05 00 01",       R::None,        kNone,              kNone,               false},
}};
// clang-format on

static_assert(kRestartCode == 0xA55A, "the restart literal above spells kRestartCode");

// The literal and the columns state the same function, register and count; a row where they
// disagree does not compile.
constexpr int hexDigit(char c)
{
    // Both letter cases are accepted because the table mixes them, as in "01 Fa" and "02 5a". The
    // result -1 marks any other character and cannot be confused with the digit 0.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Result of parsing a literal at compile time. Only the first count entries of bytes are
// meaningful, the rest stay 0, and nothing may be concluded from them when wellFormed is false.
struct LiteralBytes {
    std::array<int, 16> bytes{};
    std::size_t count = 0;
    bool wellFormed = true;
};

// Reads pairs of hex digits and skips spaces between them, so " 03 00 1E " gives the three bytes
// 3, 0 and 30. Leading and trailing spaces are allowed, as many rows need them to separate the
// station or the value. An empty literal is well formed with count 0.
constexpr LiteralBytes literalBytes(std::string_view literal)
{
    LiteralBytes out;
    std::size_t i = 0;
    while (i < literal.size()) {
        if (literal[i] == ' ') {
            ++i;
            continue;
        }
        // The length test must come first, since the later tests read literal[i + 1]. A lone
        // digit, a character that is not hex, a space inside a pair, or a seventeenth byte makes
        // the literal malformed.
        if (i + 1 >= literal.size() || hexDigit(literal[i]) < 0 || hexDigit(literal[i + 1]) < 0 ||
            out.count == out.bytes.size()) {
            out.wellFormed = false;
            return out;
        }
        // Two digits make one byte: "F4" is 15 * 16 + 4 = 244.
        out.bytes[out.count++] = hexDigit(literal[i]) * 16 + hexDigit(literal[i + 1]);
        i += 2;
    }
    return out;
}

// Compares a row's literal with its columns, byte by byte. For Command12, "00 03 00 28 00 08" has
// the station at index 0, so at is 1 and the function, register and count are read from index 1
// on. For Command8 the literal starts with a space and at is 0.
constexpr bool literalMatchesColumns(const Operation& op)
{
    const LiteralBytes lit = literalBytes(op.literal);
    // A literal without the station byte begins with a space where the station goes.
    const std::size_t at = op.toStationZero ? 1 : 0;
    // toStationZero must agree with the first character: a literal that carries its own station
    // starts with a digit, the others with a space. Without that space the station byte added by
    // RunHandler would run into the function code.
    if (!lit.wellFormed || op.toStationZero != (!op.literal.empty() && op.literal.front() != ' '))
        return false;
    // The test above has already shown that the literal is well formed and starts with a digit, so
    // bytes[0] was really read here and is not just the initial 0.
    if (op.toStationZero && lit.bytes[0] != 0)
        return false;
    // Counts from the function code, whether or not a station byte precedes it. Past the end it
    // returns -1, which no function, register or count byte can equal, so a literal that is too
    // short fails the comparisons.
    auto byteAt = [&](std::size_t k) {
        return at + k < lit.count ? lit.bytes[at + k] : -1;
    };
    // The register is compared high byte first: 0x01F4 must appear as 01 F4, so byteAt(1) is 1 and
    // byteAt(2) is 244.
    if (byteAt(0) != op.function || byteAt(1) != op.firstRegister >> 8 ||
        byteAt(2) != (op.firstRegister & 0xFF))
        return false;
    switch (op.function) {
    case kFunctionReadHolding:
        // A read is complete with five bytes after the station, function, register and count, so
        // it must have exactly that length and a rule that appends nothing.
        return lit.count == at + 5 && byteAt(3) == op.registerCount >> 8 &&
               byteAt(4) == (op.registerCount & 0xFF) && op.rule == ValueRule::None;
    case kFunctionWriteSingle:
        // Only the count is tested for a single write. Its literal may stop after the register,
        // stop after a 00 high byte, or hold the whole value as the restart row does; the rest
        // comes from the rule.
        return op.registerCount == 1;
    case kFunctionWriteMultiple:
        // A multiple write also states its byte count, two per register: 8 registers need 16,
        // spelled 10 in hex. Bytes after that are not compared, which lets the type block end with
        // the 00 that starts its first value.
        return byteAt(3) == op.registerCount >> 8 && byteAt(4) == (op.registerCount & 0xFF) &&
               byteAt(5) == 2 * op.registerCount;
    // A row with any other function code fails the check, so a new function needs its own case
    // here before it can be used in the table.
    default:
        return false;
    }
}

// Evaluated by the static_assert below, so a newly added row is checked by building, with no run
// needed.
constexpr bool everyLiteralMatchesItsColumns()
{
    for (const Operation& op : kOperations) {
        if (!literalMatchesColumns(op))
            return false;
    }
    return true;
}
static_assert(everyLiteralMatchesItsColumns(),
              "a catalogue row's literal and its function, register or count columns disagree");

// Writes exactly two uppercase digits and uses only the low 8 bits of value: 0x1F4 would give
// "F4". Callers must split wider values themselves, as appendWord does, and add their own spaces.
void appendHexByte(std::string& text, unsigned value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text.push_back(kDigits[(value >> 4) & 0x0F]);
    text.push_back(kDigits[value & 0x0F]);
}

// A station outside 0..kHighestStation is refused rather than wrapped into a byte, where 256
// would become 0 and a typo a write to every module.
constexpr bool isStation(std::int32_t value)
{
    // Applied to both the target station and the new station address written to the module, so the
    // two fields share one range.
    return value >= 0 && value <= kHighestStation;
}

// Rule S: the station byte.
void appendStationByte(std::string& text, std::int32_t station)
{
    // Expects a station that has passed isStation, as TargetStation ensures. The digits come
    // without a space, because the literal that follows begins with one.
    appendHexByte(text, static_cast<std::uint32_t>(station));
}

// Rule L: the low 8 bits of the selected index; no selection (-1) gives FF.
void appendListCode(std::string& text, int selection)
{
    // The conversion to unsigned makes -1 all one bits, and the mask leaves FF. Index 2 gives
    // "02".
    appendHexByte(text, static_cast<std::uint32_t>(selection) & 0xFF);
}

// A 16-bit value as "HH LL".
void appendWord(std::string& text, std::uint16_t value)
{
    // High byte first, as Modbus sends registers: 25 is "00 19", and 65531, the 16-bit form of -5,
    // is "FF FB".
    appendHexByte(text, static_cast<unsigned>(value >> 8));
    text.push_back(' ');
    appendHexByte(text, value & 0xFFU);
}

// Reported for both station fields; the numbers must stay in step with isStation.
constexpr std::string_view kAcceptsStation =
    VX16T_TRANSLATE_NOOP("protocol", "0~247（0 为所有模块）");
// The 16-bit limits -32768 and 32767 divided by ten, which is the range ReadTenths accepts.
constexpr std::string_view kAcceptsOffset = "-3276.8~3276.7";

// Plain decimal: optional sign, digits with an optional point, spaces around allowed.
std::optional<double> readDecimal(std::string_view text)
{
    // Only spaces and tabs at the ends are removed. Empty or blank text stops here, so
    // text.front() below always has a character to read.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);

    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a leading plus. It is
    // applied again to the result.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int digits = 0;
    int points = 0;
    // Lets only digits and points through, so exponents, a second sign, inner spaces and words
    // such as "inf" or "nan", which from_chars would read, are refused.
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    // At least one digit is needed, so "-", "." and "+." are refused, while ".5" and "5." pass.
    if (digits == 0 || points > 1)
        return std::nullopt;

    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Text that passed the screening can still fail here, for instance with so many digits that
    // the value does not fit a double. The end test makes sure the whole text was used.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

// Rounds instead of refusing a fraction: "2.5" gives 2, "3.5" gives 4 and "246.7" gives 247.
// Callers that need a narrower range, such as a station, must test it afterwards.
std::optional<std::int32_t> ReadWholeNumber(std::string_view text)
{
    const auto value = readDecimal(text);
    if (!value)
        return std::nullopt;
    // nearbyint rounds to nearest with ties to even in the default rounding mode.
    const double whole = std::nearbyint(*value);
    // The range is tested on the double before the cast, because converting a value that does not
    // fit the integer type is undefined.
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

// Scales first and rounds after: "25.34" becomes 253.4 and then 253, and "-0.5" becomes -5. The
// 16-bit limits therefore apply to the tenths, so "3276.7" is accepted and "3276.8" is not.
std::optional<std::int16_t> ReadTenths(std::string_view text)
{
    const auto value = readDecimal(text);
    if (!value)
        return std::nullopt;
    const double tenths = std::nearbyint(*value * 10.0);
    if (tenths < std::numeric_limits<std::int16_t>::min() ||
        tenths > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(tenths);
}

// The span views the constant table, so it and the pointers from FindOperation stay valid for the
// whole run and need no release.
std::span<const Operation> Operations()
{
    return kOperations;
}

// The name must match exactly, letter case included.
const Operation* FindOperation(std::string_view button)
{
    for (const Operation& op : kOperations) {
        if (op.button == button)
            return &op;
    }
    return nullptr;
}

// All three values must match. Command8 and Command12 both read from register 0x0028 and differ
// only in the count, 1 against 8.
const Operation* FindOperation(std::uint8_t function, std::uint16_t firstRegister,
                               std::uint16_t registerCount)
{
    for (const Operation& op : kOperations) {
        if (op.function == function && op.firstRegister == firstRegister &&
            op.registerCount == registerCount)
            return &op;
    }
    return nullptr;
}

// Reads the station the request goes to, not the new address that Command21 writes from
// fhGPRSaddr. Once isStation has passed, the value fits a byte, so the cast loses nothing.
std::variant<std::uint8_t, UnreadableInput> TargetStation(const FieldValues& fields)
{
    const auto station = ReadWholeNumber(fields.text(Field::Slaveaddr));
    if (!station || !isStation(*station))
        return UnreadableInput{Field::Slaveaddr, kAcceptsStation};
    return static_cast<std::uint8_t>(*station);
}

// Builds the text from left to right and returns early when an input is unusable. With station 1
// and an offset of 2.5, Command3 gives "01" + " 06 01 F4 " + "00 19". It changes no field itself:
// the fields to blank are only listed in the Request for the caller.
HandlerResult RunHandler(const Operation& op, const FieldValues& fields)
{
    // Tested before the station is read, so a missing choice is reported as Refused even when the
    // station text is unreadable too. Rows with needsSelection set must have at least one input.
    if (op.needsSelection && fields.selection(op.inputs.front()) < 0)
        return Refused{};

    std::string text;
    // A row with a fixed station 0 skips the station field entirely, so unreadable text there does
    // not stop Command12 or Command18.
    if (!op.toStationZero) {
        const auto station = TargetStation(fields);
        if (const auto* unreadable = std::get_if<UnreadableInput>(&station))
            return *unreadable;
        appendStationByte(text, std::get<std::uint8_t>(station));
    }
    text += op.literal;

    switch (op.rule) {
    case ValueRule::None:
        break;
    case ValueRule::StationAddr: {
        // Rule A: the station as a 16-bit register value, high byte (always 00) first.
        const auto v = ReadWholeNumber(fields.text(Field::fhGPRSaddr));
        if (!v || !isStation(*v))
            return UnreadableInput{Field::fhGPRSaddr, kAcceptsStation};
        // A new address of 17 is written as "00 11". The literal already ends with a space, so
        // none is added before the high byte.
        appendHexByte(text, static_cast<std::uint32_t>(*v / 256) & 0xFF);
        text.push_back(' ');
        appendHexByte(text, static_cast<std::uint32_t>(*v) & 0xFF);
        break;
    }
    case ValueRule::ListCode:
        // Rows without needsSelection reach this point with no selection as well, and then send FF
        // as the code.
        appendListCode(text, fields.selection(op.inputs.front()));
        break;
    case ValueRule::Offset:
    case ValueRule::OffsetBlock: {
        // All inputs are read before anything is built, so one bad field refuses the request.
        bool firstValue = true;
        for (Field field : op.inputs) {
            // The text is local, so returning from the middle of a block drops the words already
            // added, and the caller learns which field was at fault.
            const auto tenths = ReadTenths(fields.text(field));
            if (!tenths)
                return UnreadableInput{field, kAcceptsOffset};
            if (!firstValue)
                text.push_back(' ');
            // The cast keeps the two's complement bits: -5 becomes 0xFFFB, sent as "FF FB". Eight
            // such words fill the 16 bytes that Command19's literal announces.
            appendWord(text, static_cast<std::uint16_t>(*tenths));
            firstValue = false;
        }
        break;
    }
    case ValueRule::TypeBlock: {
        // The literal ends with the first register's high byte 00.
        bool firstValue = true;
        for (Field field : op.inputs) {
            // Each separator also supplies the next register's high byte. With the 00 that ends
            // the literal, eight codes and seven separators make 16 bytes, matching the byte count
            // 10 hex.
            if (!firstValue)
                text += " 00 ";
            appendListCode(text, fields.selection(field));
            firstValue = false;
        }
        break;
    }
    }

    // The blanked fields are copied, so the Request does not depend on the table row. kind goes
    // along so that the reply can later be matched to its fields.
    return Request{op.kind, std::vector<Field>(op.blanked.begin(), op.blanked.end()),
                   std::move(text)};
}

} // namespace vx16t
