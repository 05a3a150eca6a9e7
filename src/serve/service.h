#pragma once
// The service as a whole: its command line, the lines' pollers, the broker and the metrics, and a
// clean stop on SIGTERM or SIGINT.

#include <QStringList>

namespace vx16t::serve {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // the broker's client or the metrics could not be set up
inline constexpr int kExitUsage = 2;  // the command line or the configuration is wrong

// Runs until SIGTERM or SIGINT; the exit code. Messages go to stderr, one line each.
int Main(const QStringList& arguments);

} // namespace vx16t::serve
