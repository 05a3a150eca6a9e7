#pragma once
// The protocol core's texts and values as Qt strings: its std::string_view texts, a frame's bytes
// and a register's value, each made one way for every program.

#include "protocol/frame.h"
#include "protocol/registers.h"

#include <QString>
#include <cstdint>
#include <string_view>

namespace vx16t {

// A text of the core as it stands (UTF-8), untranslated: a field's name, a list entry.
QString ViewText(std::string_view text);

// "01 03 02 00 01 79 84": every byte as two upper-case hex digits.
QString HexText(ByteView bytes);
// "0B", "001E": a number (an exception code, a register) as upper-case hex digits, at least
// `digits` of them.
QString HexNumber(unsigned value, int digits);

// A register's value as the technician reads it (ValueText), or "未知代码 9" for a code outside its
// list or a rate code without a rate. An open channel gives an empty text: each caller says it
// its own way.
QString RegisterText(ValueKind kind, std::uint16_t raw);

} // namespace vx16t
