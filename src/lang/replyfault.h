#pragma once
// The technician's words for what went wrong with a reply, one set for the window, the trend, the
// report and vx16t-cli.

#include "protocol/rtu.h"

#include <QString>
#include <cstdint>

namespace vx16t {

// The fault as part of a sentence: "应答 CRC 校验错误" ("reply CRC wrong"). An exception reply
// with its code and name: "异常应答 02 非法数据地址"; empty for None.
QString ReplyFaultText(ReplyFault fault, std::uint8_t exceptionCode);
// The fault without its detail: "异常应答".
QString ReplyFaultText(ReplyFault fault);
// The same words opening a line of their own: "无应答" ("No reply").
QString ReplyFaultLine(ReplyFault fault);

} // namespace vx16t
