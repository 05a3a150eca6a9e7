#pragma once
// The trend's run as a temperature recording, in the record's columns (temperaturerow.h): one
// row per poll that the store holds, oldest first.

#include "record/temperaturerow.h"
#include "trend/TrendStore.h"

#include <QByteArray>

namespace vx16t {

// A poll as a recording's row: a poll without values (no reply, exception, bad CRC) leaves
// every channel empty; `runStartMs` is the time the seconds count from.
record::TemperatureRow TrendRow(const PollResult& poll, std::int64_t runStartMs, int station);

// The header and a row for every poll of `store`.
QByteArray TrendCsv(const TrendStore& store, int station);

} // namespace vx16t
