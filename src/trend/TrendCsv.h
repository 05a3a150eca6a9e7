#pragma once
// The trend's run as CSV: one row per poll the store holds, oldest first.

#include "TrendStore.h"

#include <QString>

class QIODevice;

namespace vx16t {

// The header row: time, seconds, station, CH1..CH8.
QString TrendCsvHeader();

// One poll's row: the local time in ISO 8601 with milliseconds and the UTC offset, the seconds
// since the run's start (3 decimals), the station, then each channel in °C with one decimal,
// "open" for an open channel, and empty for a poll that brought no values (no reply, exception,
// bad CRC). No line break.
QString TrendCsvRow(const PollResult& poll, std::int64_t runStartMs, int station);

// Writes the header and every poll of `store`, each line ending in CRLF. False when the device
// refuses a write.
bool WriteTrendCsv(const TrendStore& store, int station, QIODevice& out);

} // namespace vx16t
