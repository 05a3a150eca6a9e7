#pragma once
// The reply decoder: a reply frame and the kind of the last request give the field updates.

#include "protocol/fields.h"
#include "protocol/frame.h"
#include "protocol/registers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx16t {

struct FieldUpdate {
    Field field;
    std::string text; // for a text box
    int selection;    // for a list: the entry index to select (always within the list)
};

struct DecodedReply {
    std::vector<FieldUpdate> updates;
    // Set for an exception reply (function code with its high bit set): the exception code.
    // Such a reply fills no field.
    std::optional<std::uint8_t> exceptionCode;
    // A list code outside its list came: the reply is invalid, and no value of it is to be shown.
    bool codeOutsideList = false;
};

// Field updates for a frame whose CRC is already known good, under the given kind. Register
// bytes are read from r[3] up to the byte count r[2], never from the CRC: a register the reply
// does not carry, or a list index outside the list, gives no update (the latter sets
// codeOutsideList). A reply whose function code
// is not 03 under a read kind gives none either. Never fails.
DecodedReply DecodeReply(ByteView frame, std::int32_t kind);

// Signed 16-bit register value of a high and a low byte, stored in Nums.
void byte_to_Integer(float& Nums, std::uint8_t high, std::uint8_t low);

// Decimal text of v / 10: "25.3", "25", "0.5", "-0.5", "-3276.8"; no trailing zeros.
std::string TenthsText(int v);

// Decimal text of v / 10 with its one decimal always: "25.3", "25.0", "-0.5", as the command-line
// tool and the report print the module's temperatures and offsets (the window keeps TenthsText).
std::string OneDecimalText(int v);

// The stop bits of a module stop-bit code as a count: "1", "1.5", "2"; std::nullopt for a code
// outside the module's list.
std::optional<std::string> StopBitsText(std::uint16_t code);

// A register's value as the command-line tool and the report show it: "25.3", "-0.5", "247",
// "9600", "1.5", "EVEN", "K". std::nullopt for a code outside its list or a rate code without a
// rate (a list entry "不支持"), and for the open channel's kNoReading, which each tells its own
// way.
std::optional<std::string> ValueText(ValueKind kind, std::uint16_t raw);

// The text a temperature shows: "错误" for the no-reading mark, else TenthsText.
std::string TemperatureText(int v);

} // namespace vx16t
