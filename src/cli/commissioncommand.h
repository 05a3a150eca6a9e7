#pragma once
// `commission --profile FILE --first-station N [--count K] [--log FILE]`: new modules connected
// one at a time at the factory station and line settings; each gets the profile and the next free
// station, is read back, and is a row of the commissioning log.

#include "cli/arguments.h"
#include "cli/output.h"

#include <QTextStream>

namespace vx16t::cli {

// kExitOk when every module was set up, kExitIncomplete when some were not (collision, no
// read-back), kExitUsage for a profile, log or port that cannot be used.
int RunCommission(const Options& options, Output& out, QTextStream& err);

} // namespace vx16t::cli
