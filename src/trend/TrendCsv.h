#pragma once
// The trend's run as a temperature recording, in the record's columns (temperaturerow.h): one
// row per poll that the store holds, oldest first.

#include "record/temperaturerow.h"
#include "trend/TrendStore.h"

#include <QByteArray>
#include <vector>

namespace vx16t {

// A poll as a recording's row: a poll without values (no reply, exception, bad CRC) leaves
// every channel empty; `runStartMs` is the time the seconds count from.
record::TemperatureRow TrendRow(const PollResult& poll, std::int64_t runStartMs, int station);

// One station's run in a trend of several.
struct StationRun {
    int station = 0;
    const TrendStore* store = nullptr;
};

// The header and a row for every poll of `store`.
QByteArray TrendCsv(const TrendStore& store, int station);
// The header and a row for every poll of every run, in the order of their times (a round's
// stations in the order they were asked); the seconds count from the earliest run's start.
QByteArray TrendCsv(const std::vector<StationRun>& runs);

} // namespace vx16t
