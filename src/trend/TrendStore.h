#pragma once
// The live trend's memory: every poll of the eight temperatures in a bounded ring, the run's
// counts and per-channel statistics, and a min/max pyramid over the ring, so that a view of any
// stretch of the run down-samples to one min/max per pixel column at a cost that grows with the
// number of columns, not with the number of polls. Pure C++; no Qt.

#include "protocol/registers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace vx16t {

// What one poll of the temperature registers brought back.
enum class PollKind : std::uint8_t {
    Ok,        // eight registers
    NoReply,   // nothing, or nothing complete, within the reply time-out
    Exception, // an exception reply; see exceptionCode
    BadCrc,    // a reply whose CRC-16 is wrong
};

struct PollResult {
    std::int64_t timeMs = 0; // milliseconds since the epoch (UTC)
    PollKind kind = PollKind::NoReply;
    std::array<std::int16_t, reg::kChannels> tenths{}; // Ok: signed tenths, kNoReading = open
    std::uint8_t exceptionCode = 0;                    // Exception: the code
    std::uint8_t station = 0;                          // the station asked
};

// A channel at its latest poll.
enum class ChannelState : std::uint8_t { None, Value, Open, NoReply, Exception, BadCrc };

struct ChannelStats {
    ChannelState current = ChannelState::None;
    int currentTenths = 0; // for ChannelState::Value
    // Over every reading of the run (kept on when old polls leave the ring); open readings and
    // polls without values are not readings.
    std::int64_t readings = 0;
    std::int64_t sumTenths = 0;
    int minTenths = 0;
    int maxTenths = 0;
    std::int64_t openPolls = 0;
    std::optional<double> meanTenths() const;
};

struct TrendCounts {
    std::int64_t polls = 0; // every result, whatever its kind
    std::int64_t noReplies = 0;
    std::int64_t exceptions = 0;
    std::int64_t badCrc = 0;
    std::optional<std::uint8_t> lastExceptionCode; // of the newest exception reply
};

// One channel over one pixel column of a view.
struct ColumnSample {
    std::int16_t minTenths = 0;
    std::int16_t maxTenths = 0;
    bool hasValue = false; // min and max hold at least one reading
    // An open reading or a poll without a reading from the module lies in the column, or the
    // polling stopped after the column's last poll: the line does not go on from here.
    bool hasGap = false;
};

struct DownSampled {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    int width = 0;
    // Channel-major: channel c's column x is columns[c * width + x].
    std::vector<ColumnSample> columns;
    const ColumnSample& at(int channel, int column) const
    {
        return columns[static_cast<std::size_t>(channel * width + column)];
    }
    // Start of column x: fromMs + (toMs - fromMs) * x / width; the last column ends at toMs,
    // inclusive.
    std::int64_t columnStartMs(int column) const;
};

class TrendStore {
public:
    // 24 h at one poll a second: 24 * 3600 = 86,400 polls.
    static constexpr std::size_t kDefaultCapacity = 86400;

    explicit TrendStore(std::size_t capacity = kDefaultCapacity);

    // Takes one poll. A time before the previous poll's (a clock set back) is taken as the
    // previous poll's, so that the ring stays ordered by time.
    void append(const PollResult& poll);
    // The polling stopped (a pause, a closed port, a closed window) and goes on with the next
    // poll: the lines do not join the polls on either side, however far apart they lie.
    void markBreak();
    void clear();

    std::size_t capacity() const { return m_capacity; }
    // Polls in the ring, oldest first; at most capacity().
    std::size_t size() const { return m_size; }
    const PollResult& at(std::size_t i) const;
    // Polls that the ring no longer holds.
    std::int64_t dropped() const { return m_appended - static_cast<std::int64_t>(m_size); }

    const TrendCounts& counts() const { return m_counts; }
    const ChannelStats& stats(int channel) const
    {
        return m_stats[static_cast<std::size_t>(channel)];
    }
    // Time of the run's first poll, even after it left the ring; nullopt before any.
    std::optional<std::int64_t> runStartMs() const { return m_runStartMs; }

    // Min and max per pixel column of the polls whose time lies in [fromMs, toMs], for `width`
    // columns (at least 1). Exception and bad-CRC polls carry no values and make no gap, except
    // a gateway's exceptions that say the module behind it did not answer.
    DownSampled downSample(std::int64_t fromMs, std::int64_t toMs, int width) const;

private:
    struct Summary {
        std::int16_t minTenths = 0;
        std::int16_t maxTenths = 0;
        bool hasValue = false;
        bool hasGap = false;
    };
    using Summaries = std::array<Summary, reg::kChannels>;
    struct Block {
        std::int64_t id = -1; // block number: its first poll is id * block size
        Summaries channels{};
    };
    struct Level {
        std::int64_t blockSize = 0;
        std::vector<Block> blocks; // block id modulo blocks.size(); not "slots", which Qt defines
    };

    static void merge(Summary& into, const Summary& from);
    static Summaries summaryOf(const PollResult& poll);
    void markBreaks(DownSampled& d) const;
    const PollResult& absolute(std::int64_t n) const;
    // First absolute poll number whose time is >= t (or > t with `after`).
    std::int64_t firstAt(std::int64_t t, bool after) const;
    void summarise(std::int64_t from, std::int64_t to, Summaries& into) const;
    void updateStats(const PollResult& poll);

    std::size_t m_capacity;
    std::vector<PollResult> m_ring;
    std::size_t m_size = 0;
    std::int64_t m_appended = 0; // absolute number of the next poll
    std::vector<Level> m_levels;
    TrendCounts m_counts;
    std::array<ChannelStats, reg::kChannels> m_stats{};
    std::optional<std::int64_t> m_runStartMs;
    // Absolute numbers of the polls that follow a break, oldest first; those the ring no longer
    // holds are let go.
    std::deque<std::int64_t> m_breaks;
    bool m_breakPending = false;
};

} // namespace vx16t
