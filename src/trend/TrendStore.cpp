/*
 * Keeps polls in a ring and answers views of them by pixel column. Each poll gets an absolute
 * number that never restarts within a run; the ring slot, the pyramid blocks and the break list
 * are all found from it. append() writes the ring, merges the poll into one block per level, trims
 * the breaks and updates the run's statistics. downSample() turns column times into poll numbers
 * with firstAt(), lets summarise() combine blocks over each range, and has markBreaks() add the
 * gaps that breaks cause. The time search relies on append() keeping times from falling.
 */
#include "trend/TrendStore.h"

#include "protocol/modbus.h"

#include <algorithm>

namespace vx16t {

namespace {
// Each level's block holds this many of the level below: 4 keeps the walk of a column short
// (at most 3 blocks a level on each side) and the pyramid at a third of the ring's polls.
constexpr std::int64_t kFanOut = 4;
} // namespace

// The result is still in tenths: readings of 215, 216 and 215 sum to 646 and give 215.33. Without
// readings there is no mean, which also avoids dividing by zero.
std::optional<double> ChannelStats::meanTenths() const
{
    if (readings == 0)
        return std::nullopt;
    return static_cast<double>(sumTenths) / static_cast<double>(readings);
}

std::int64_t DownSampled::columnStartMs(int column) const
{
    // Multiplying before dividing spreads the rounding over the columns: a view of 0 to 1000 in 3
    // columns starts them at 0, 333 and 666.
    return fromMs + (toMs - fromMs) * column / width;
}

TrendStore::TrendStore(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_ring(m_capacity)
{
    const auto cap = static_cast<std::int64_t>(m_capacity);
    // The default 86,400 polls give eight levels, from blocks of 4 to blocks of 65,536. A capacity
    // below 4 gives none, and views then read single polls.
    for (std::int64_t size = kFanOut; size <= cap; size *= kFanOut) {
        // A block of the oldest polls is overwritten only once they have all left the ring:
        // cap / size blocks span the ring, one more each for the partial blocks at its two ends.
        Level level;
        level.blockSize = size;
        level.blocks.resize(static_cast<std::size_t>(cap / size + 2));
        m_levels.push_back(std::move(level));
    }
}

// Drops the polls, statistics, run start and breaks, a pending one included; only the capacity is
// kept.
void TrendStore::clear()
{
    *this = TrendStore(m_capacity);
}

const PollResult& TrendStore::at(std::size_t i) const
{
    return absolute(m_appended - static_cast<std::int64_t>(m_size) + static_cast<std::int64_t>(i));
}

// n must be one of the last m_size numbers. An older one maps to a slot that now holds a later
// poll, and nothing here detects that.
const PollResult& TrendStore::absolute(std::int64_t n) const
{
    return m_ring[static_cast<std::size_t>(n % static_cast<std::int64_t>(m_capacity))];
}

void TrendStore::merge(Summary& into, const Summary& from)
{
    if (from.hasValue) {
        // The zeros of an empty summary are not readings. Taking them into the minimum would turn
        // a range of 215 to 230 into 0 to 230.
        if (!into.hasValue) {
            into.minTenths = from.minTenths;
            into.maxTenths = from.maxTenths;
        } else {
            into.minTenths = std::min(into.minTenths, from.minTenths);
            into.maxTenths = std::max(into.maxTenths, from.maxTenths);
        }
        into.hasValue = true;
    }
    into.hasGap = into.hasGap || from.hasGap;
}

// A bad CRC, or an exception other than the two gateway codes, sets neither flag, so it adds no
// value and does not interrupt the line.
TrendStore::Summaries TrendStore::summaryOf(const PollResult& poll)
{
    Summaries s{};
    for (std::size_t c = 0; c < s.size(); ++c) {
        switch (poll.kind) {
        case PollKind::Ok:
            if (poll.tenths[c] == kNoReading) {
                s[c].hasGap = true;
            } else {
                s[c].minTenths = s[c].maxTenths = poll.tenths[c];
                s[c].hasValue = true;
            }
            break;
        case PollKind::NoReply:
            s[c].hasGap = true;
            break;
        case PollKind::Exception:
            // A gateway that reached no module answers for it: no reading, as without a reply.
            s[c].hasGap = poll.exceptionCode ==
                              static_cast<std::uint8_t>(ModbusException::GatewayPathUnavailable) ||
                          poll.exceptionCode == static_cast<std::uint8_t>(
                                                    ModbusException::GatewayTargetFailedToRespond);
            break;
        case PollKind::BadCrc:
            break;
        }
    }
    return s;
}

void TrendStore::append(const PollResult& poll)
{
    PollResult p = poll;
    if (m_size > 0)
        p.timeMs = std::max(p.timeMs, absolute(m_appended - 1).timeMs);
    const std::int64_t n = m_appended;
    m_ring[static_cast<std::size_t>(n % static_cast<std::int64_t>(m_capacity))] = p;
    m_size = std::min(m_size + 1, m_capacity);
    ++m_appended;

    const Summaries s = summaryOf(p);
    for (Level& level : m_levels) {
        const std::int64_t id = n / level.blockSize;
        Block& block = level.blocks[static_cast<std::size_t>(
            id % static_cast<std::int64_t>(level.blocks.size()))];
        // The slot still holds an older block, so it starts afresh. With capacity 8, level 4 has 4
        // blocks: poll 16 opens block 4 in the slot of block 0, whose polls 0 to 3 have left the
        // ring by then.
        if (block.id != id)
            block = Block{id, {}};
        for (std::size_t c = 0; c < s.size(); ++c)
            merge(block.channels[c], s[c]);
    }
    if (!m_runStartMs)
        m_runStartMs = p.timeMs;
    // A break before the first poll has nothing to separate and is dropped.
    if (m_breakPending && n > 0)
        m_breaks.push_back(n);
    m_breakPending = false;
    const std::int64_t oldest = m_appended - static_cast<std::int64_t>(m_size);
    // A break at the oldest poll goes too, because markBreaks() reads the poll before it, which is
    // no longer in the ring.
    while (!m_breaks.empty() && m_breaks.front() <= oldest)
        m_breaks.pop_front();
    updateStats(p);
}

// Sets a flag only, so several calls before the next poll make one break.
void TrendStore::markBreak()
{
    m_breakPending = true;
}

// A poll without values changes a channel's current state but leaves currentTenths and the
// extremes as they were, so currentTenths counts only while the state is Value.
void TrendStore::updateStats(const PollResult& poll)
{
    ++m_counts.polls;
    for (std::size_t c = 0; c < m_stats.size(); ++c) {
        ChannelStats& st = m_stats[c];
        switch (poll.kind) {
        case PollKind::Ok: {
            const int v = poll.tenths[c];
            if (v == kNoReading) {
                st.current = ChannelState::Open;
                ++st.openPolls;
                break;
            }
            st.current = ChannelState::Value;
            st.currentTenths = v;
            st.minTenths = st.readings == 0 ? v : std::min(st.minTenths, v);
            st.maxTenths = st.readings == 0 ? v : std::max(st.maxTenths, v);
            st.sumTenths += v;
            ++st.readings;
            break;
        }
        case PollKind::NoReply:
            st.current = ChannelState::NoReply;
            break;
        case PollKind::Exception:
            st.current = ChannelState::Exception;
            break;
        case PollKind::BadCrc:
            st.current = ChannelState::BadCrc;
            break;
        }
    }
    switch (poll.kind) {
    case PollKind::Ok:
        break;
    case PollKind::NoReply:
        ++m_counts.noReplies;
        break;
    case PollKind::Exception:
        ++m_counts.exceptions;
        m_counts.lastExceptionCode = poll.exceptionCode;
        break;
    case PollKind::BadCrc:
        ++m_counts.badCrc;
        break;
    }
}

// Binary search over the ring's absolute numbers. When no poll qualifies it returns m_appended,
// one past the newest, which serves as an exclusive end.
std::int64_t TrendStore::firstAt(std::int64_t t, bool after) const
{
    std::int64_t lo = m_appended - static_cast<std::int64_t>(m_size);
    std::int64_t hi = m_appended;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::int64_t tm = absolute(mid).timeMs;
        if (after ? tm <= t : tm < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Covers [from, to) with the fewest aligned blocks available: 3 to 37 is read as poll 3, blocks
// 4-7, 8-11 and 12-15, the block of sixteen 16-31, block 32-35 and poll 36. Both ends must lie
// within the ring's numbers.
void TrendStore::summarise(std::int64_t from, std::int64_t to, Summaries& into) const
{
    std::int64_t i = from;
    while (i < to) {
        // The largest block that starts at i and ends by `to`; a single poll when none does.
        const Summaries* block = nullptr;
        std::int64_t step = 1;
        for (const Level& level : m_levels) {
            const std::int64_t size = level.blockSize;
            // Each size is a multiple of the one below, so once a level fails the larger ones fail
            // too. The end test also keeps out the newest block while it is still filling.
            if (i % size != 0 || i + size > to)
                break;
            const std::int64_t id = i / size;
            const Block& b = level.blocks[static_cast<std::size_t>(
                id % static_cast<std::int64_t>(level.blocks.size()))];
            if (b.id != id)
                break;
            block = &b.channels;
            step = size;
        }
        const Summaries single = block ? Summaries{} : summaryOf(absolute(i));
        const Summaries& s = block ? *block : single;
        for (std::size_t c = 0; c < into.size(); ++c)
            merge(into[c], s[c]);
        i += step;
    }
}

DownSampled TrendStore::downSample(std::int64_t fromMs, std::int64_t toMs, int width) const
{
    DownSampled d;
    d.width = std::max(width, 1);
    d.fromMs = fromMs;
    d.toMs = std::max(toMs, fromMs);
    d.columns.assign(static_cast<std::size_t>(reg::kChannels * d.width), ColumnSample{});
    std::int64_t a = firstAt(d.fromMs, false);
    for (int x = 0; x < d.width; ++x) {
        // One column's end is the next one's start, so a poll falls in exactly one column. The
        // last search passes `after` to take in polls at toMs itself.
        const std::int64_t b =
            x + 1 < d.width ? firstAt(d.columnStartMs(x + 1), false) : firstAt(d.toMs, true);
        Summaries s{};
        summarise(a, b, s);
        for (int c = 0; c < reg::kChannels; ++c) {
            const Summary& cs = s[static_cast<std::size_t>(c)];
            d.columns[static_cast<std::size_t>(c * d.width + x)] =
                ColumnSample{cs.minTenths, cs.maxTenths, cs.hasValue, cs.hasGap};
        }
        a = b;
    }
    markBreaks(d);
    return d;
}

void TrendStore::markBreaks(DownSampled& d) const
{
    // The column whose time span holds t; nullopt outside the view.
    auto columnOf = [&d](std::int64_t t) -> std::optional<int> {
        if (t < d.fromMs || t > d.toMs)
            return std::nullopt;
        // A view of zero length would otherwise divide by zero.
        const std::int64_t span = std::max<std::int64_t>(d.toMs - d.fromMs, 1);
        int x =
            static_cast<int>(std::min<std::int64_t>((t - d.fromMs) * d.width / span, d.width - 1));
        // The estimate can fall one column short of columnStartMs(), which rounds down: in 0 to
        // 1000 over 3 columns, t = 333 gives 999 / 1000 = 0, yet column 1 starts at 333. In a view
        // of zero length this walks to the last column, where downSample() puts the polls.
        while (x + 1 < d.width && d.columnStartMs(x + 1) <= t)
            ++x;
        while (x > 0 && d.columnStartMs(x) > t)
            --x;
        return x;
    };
    for (const std::int64_t n : m_breaks) {
        const std::optional<int> before = columnOf(absolute(n - 1).timeMs);
        const std::optional<int> after = columnOf(absolute(n).timeMs);
        // Within one column the break is narrower than a pixel; with either side out of view the
        // line does not cross it anyway.
        if (!before || !after || *before == *after)
            continue;
        // The gap goes on the column of the last poll before the break, for every channel, since a
        // break stops them all at once.
        for (int c = 0; c < reg::kChannels; ++c)
            d.columns[static_cast<std::size_t>(c * d.width + *before)].hasGap = true;
    }
}

} // namespace vx16t
