#pragma once
// The frame log of the lines, the one tool for a problem in the field: every request, reply,
// silence and time-out on a line, with its time, in the window, the command-line tool, the bus
// search and the simulated module. Off unless turned on by the logging rules:
//   QT_LOGGING_RULES="vx16t.line.debug=true" vx16t-cli read all      (Linux)
//   set QT_LOGGING_RULES=vx16t.line.debug=true                        (Windows, then the program)
// Entries go to stderr, as Qt's debug output does. Each begins with the monotonic clock in ms to
// the microsecond; it is the machine's one clock, so the tool's entries and the simulated
// module's can be laid side by side. A time since a request is a span: "+12.345 ms".

#include "protocol/frame.h"

#include <QLoggingCategory>
#include <QString>
#include <chrono>

namespace vx16t {

Q_DECLARE_LOGGING_CATEGORY(lcLine)

// The monotonic clock now: "8123456.789 ms".
QString LineLogClock();
// A time since a request, or one waited: "+12.345 ms".
QString LineLogSpan(std::chrono::microseconds span);
// A frame as the log shows it: "01 03 02 12 34 (5 bytes)"; "(0 bytes)" for none.
QString LineLogFrame(ByteView frame);

} // namespace vx16t

// An entry of the frame log, begun with the clock; what follows is built only while the log is
// on:  VX16T_LINE_LOG << "request" << LineLogFrame(frame);
#define VX16T_LINE_LOG qCDebug(vx16t::lcLine).noquote() << vx16t::LineLogClock()
