#pragma once
// The commands of vx16t-cli: read, set (restart included), watch, scan and scan-bus, each over a
// session and writing its results in the chosen format.

#include "cli/arguments.h"
#include "protocol/frame.h"
#include "record/rowfile.h"

#include <QTextStream>
#include <chrono>

namespace vx16t::cli {

// Runs the command, writing results to `out` and faults to `err`; the result is the exit code.
// An output that cannot be written is kExitUsage, told on `err`.
int Run(const Options& options, record::RowFile& out, QTextStream& err);

// ParseArguments, then Run.
int Main(const QStringList& arguments, record::RowFile& out, QTextStream& err);

// The scan's probe: station 0 reads the probe registers, 00 03 00 00 00 05 84 18 on the line.
Bytes ScanProbeFrame();

// How long the scan waits for the probe's reply at `baud`: --timeout when given, otherwise the
// scan's own reply time-out for the probe (ScanReplyTimeoutMs).
std::chrono::milliseconds ScanTimeout(const Options& options, qint32 baud);

} // namespace vx16t::cli
