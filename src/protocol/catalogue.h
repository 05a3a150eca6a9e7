#pragma once
// The request catalogue: every button that talks to the module, as one table, and the handler
// steps that turn an operation plus the current field values into a command text.

#include "protocol/fields.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vx16t {

// Kind codes kept in PendingRequest: which fields the next reply fills.
inline constexpr std::int32_t kKindNone = 0;  // writes and the restart: the reply is only logged
inline constexpr std::int32_t kKindScan = -1; // the port scan owns the port

// How the value bytes of a write are made from the fields.
enum class ValueRule : std::uint8_t {
    None,        // reads and fixed texts
    StationAddr, // rule A: 16-bit station address from fhGPRSaddr, "HH LL"
    ListCode,    // rule L: selected index of the one input list, "CC" (FF for none)
    Offset,      // rule O: tenfold offset of the one input field, "HH LL"
    OffsetBlock, // rule O for just1..just8, sixteen bytes
    TypeBlock,   // rule T for the eight type lists: "CC", then " 00 CC" seven times
};

struct Operation {
    std::string_view button;  // control name of the button, "Command8"
    std::string_view caption; // the button's caption, "读取CH1"
    std::int32_t kind;        // stored in PendingRequest
    std::uint8_t function;    // Modbus function: 0x03, 0x06 or 0x10
    std::uint16_t firstRegister;
    std::uint16_t registerCount;
    bool toStationZero; // the literal is the whole text, station 0 included
    std::string_view
        literal; // text after the station byte, as the module's tool has always sent it
    ValueRule rule;
    std::span<const Field> inputs;  // fields the value bytes come from
    std::span<const Field> blanked; // fields blanked before sending
    bool needsSelection;            // refused ("请先选择") when the input list has no selection
};

// The 56 operations, in the window's panel order.
std::span<const Operation> Operations();
// The operation of a button by its control name; null when no such button sends.
const Operation* FindOperation(std::string_view button);
// The first operation, in panel order, that sends this function for these registers; null when
// the catalogue has none.
const Operation* FindOperation(std::uint8_t function, std::uint16_t firstRegister,
                               std::uint16_t registerCount);

// The handler's outcomes.
struct Refused {};       // a list that needs a choice has none: "请先选择"
struct UnreadableInput { // a field the rules cannot encode; nothing has changed
    Field field;
    std::string_view accepts; // what the field takes, as a range in the field's units ("0~65535")
};
struct Request {
    std::int32_t kind;
    std::vector<Field> blanked;
    std::string commandText;
};
using HandlerResult = std::variant<Request, Refused, UnreadableInput>;

// The handler steps of one button as a pure function of the fields it reads.
HandlerResult RunHandler(const Operation& op, const FieldValues& fields);

// The station that the target station field addresses (rule S), 0..247: that of every request
// but those whose literal fixes station 0. UnreadableInput, as RunHandler gives it, otherwise.
std::variant<std::uint8_t, UnreadableInput> TargetStation(const FieldValues& fields);

// Number reading of the rules: decimal with an optional sign and point, surrounding spaces
// allowed, brought to the nearest whole number with ties to even. std::nullopt when the text is
// not such a number or the result lies outside the 32-bit signed range.
std::optional<std::int32_t> ReadWholeNumber(std::string_view text);
// Rule O: degrees times ten in double precision, to the nearest whole (ties to even), within
// -32768..32767; std::nullopt otherwise.
std::optional<std::int16_t> ReadTenths(std::string_view text);

} // namespace vx16t
