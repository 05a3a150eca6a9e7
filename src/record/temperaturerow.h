#pragma once
// The columns of a temperature recording, defined once for `vx16t-cli watch --format csv` and for
// the window's trend recording:
//   time     local time of the reading, ISO 8601 with milliseconds and UTC offset
//            ("2026-12-31T09:30:00.125+08:00")
//   seconds  since the recording started, 3 decimals ("12.500")
//   station  the station address asked
//   CH1..CH8 degrees Celsius with one decimal ("25.3", "-0.5", "100.0"); "open" for an open
//            channel (the module's -2048); empty when there was no reply for that channel

#include <QDateTime>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace vx16t::record {

inline constexpr int kRecordedChannels = 8;

struct TemperatureRow {
    QDateTime time;                          // when the reply came
    std::chrono::milliseconds sinceStart{0}; // since the recording started; below 0 counts as 0
    int station = 0;
    // The registers as the module gives them (tenths of a degree); nullopt: no reply.
    std::array<std::optional<std::int16_t>, kRecordedChannels> channels{};
};

// "time", "seconds", "station", "CH1" .. "CH8".
QStringList TemperatureHeader();

// The row's fields in the header's order.
QStringList TemperatureFields(const TemperatureRow& row);

// One channel's field: "25.3", "open", or empty for nullopt.
QString ChannelField(std::optional<std::int16_t> tenths);

// The time field: local time of `time` with milliseconds and its UTC offset.
QString TimeField(const QDateTime& time);

} // namespace vx16t::record
