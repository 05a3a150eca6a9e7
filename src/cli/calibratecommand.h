#pragma once
// `calibrate --reference T`: each chosen channel sampled at a known temperature, its new offset
// worked out and, with --apply, written, read back and checked by sampling again; a certificate
// with --output.

#include "cli/arguments.h"
#include "cli/output.h"

#include <QTextStream>

namespace vx16t::cli {

// The exit code: kExitOk when every chosen channel passed, kExitIncomplete when some did not,
// or the fault of a read or write that failed.
int RunCalibrate(const Options& options, Output& out, QTextStream& err);

} // namespace vx16t::cli
