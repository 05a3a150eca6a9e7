/*
 * Simulates a serial line with one or more modules on it, reached through a pseudo-terminal and,
 * if asked, over two TCP ports. The line's thread reads the pty, cuts the bytes into frames and
 * puts each to exchange(); the answers wait in a queue until due and are then written. TCP
 * requests go through the same exchange(), but the server sends the parts and calls back once they
 * are out. One mutex guards the modules and settings, and signals are emitted with it released. A
 * second lock orders starting, listening and stopping, and is taken before the first.
 */
#include "sim/SimulatedLine.h"

#include "linelog/linelog.h"
#include "protocol/modbus.h"
#include "sim/Collision.h"
#include "sim/FrameSplitter.h"
#include "sim/TcpServer.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <thread>
#include <type_traits>

namespace vx16t {

using namespace std::chrono_literals;
using sim::Clock;

namespace {

// A quiet line ends a frame after InterFrameSilence; a pty hands bytes over with some scheduling
// jitter, so never less than this.
constexpr std::chrono::microseconds kMinSilence = 10ms;
// How often the flood tops the line up.
constexpr std::chrono::milliseconds kFloodTick = 5ms;
// Longest single wait of the line's thread when nothing is due sooner. A stop or a new
// misbehaviour need not sit it out, because wake() ends the wait.
constexpr std::chrono::milliseconds kIdleWait = 1000ms;
// A demo may run for days; the introspection lists keep the newest this many entries.
constexpr qsizetype kMaxKept = 10'000;
// Where Linux puts the slaves of /dev/ptmx.
constexpr QLatin1String kPtySlaveDirectory("/dev/pts/");

// Drops the oldest entry before adding, so a list at 10,000 entries stays at 10,000 and every
// index into it shifts down by one. Callers hold the line's mutex.
void keep(QList<QByteArray>& list, QByteArray entry)
{
    if (list.size() >= kMaxKept)
        list.removeFirst();
    list.append(std::move(entry));
}

// Copies the bytes, so the result may outlive the view it was made from.
QByteArray toQByteArray(ByteView bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Copies nothing: the view holds only while the QByteArray lives unchanged.
ByteView viewOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// Channels count from 1 in the public interface and from 0 in ModuleState, so callers check here
// first and then pass channel - 1.
bool validChannel(int channel)
{
    return channel >= 1 && channel <= reg::kChannels;
}

// Goes through QFile::encodeName so that paths from the caller and the device path take the same
// form before they are compared.
std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A path as text. std::filesystem keeps it in wide characters on Windows, in bytes elsewhere.
template <typename Char> QString pathText(const std::basic_string<Char>& native)
{
    // The branch not taken is discarded at compile time; it would not compile for the other
    // character type.
    if constexpr (std::is_same_v<Char, wchar_t>)
        return QString::fromStdWString(native);
    else
        return QFile::decodeName(QByteArray::fromStdString(native));
}

// One write to the pty, due at a given time; modules may restart after it.
struct Output {
    // Never earlier than the entry queued before it, which is why writeDue() need only look at the
    // front of the queue.
    Clock::time_point due;
    Bytes bytes;
    // Indexes into modules; left empty on the first half of a split reply, so that the restart
    // waits for the second.
    std::vector<std::size_t> restartAfter;
    bool lastPart = true; // the whole reply is out once this part is written
    Bytes wholeReply;     // what replySent reports, on the last part
};

// The modules' answer to one request, before it goes out on the pty or a TCP connection.
struct Exchange {
    // In sending order, each with the moment its last byte would have arrived.
    std::vector<sim::TimedBytes> parts;
    Bytes whole; // all parts, as the line carries them; empty when nobody answered
    // Set when a module did answer but the reply is kept off the line, as opposed to nobody
    // answering at all.
    bool withheld = false;
    // When this exchange is over: the due time of the last part, the time a withheld reply would
    // have started, or, with no answer, the later of now and notBefore.
    Clock::time_point settled;
    // Modules that restart once the exchange is over, not while the request is being handled.
    std::vector<std::size_t> restarts;
};

} // namespace

struct SimulatedLine::Impl {
    Impl(const std::vector<std::uint8_t>& stations, std::uint64_t seed)
        : noise(seed ^ 0x6E6F697365ULL)
    {
        // All modules start from the same instant.
        const auto now = Clock::now();
        // The first module has the line's seed; the others seeds of their own, drawn from it.
        sim::SeededRandom seeds(seed ^ 0x6D6F64756C6573ULL);
        // An empty station list still makes one module with its default settings, because
        // modules.front() is used throughout without a check.
        const std::size_t count = std::max<std::size_t>(stations.size(), 1);
        for (std::size_t i = 0; i < count; ++i) {
            modules.emplace_back(i == 0 ? seed : seeds.next(), now);
            if (i < stations.size()) {
                sim::LineConfig config;
                config.station = stations[i];
                modules.back().setConfig(config); // refused outside 1..247: station 1 stays
            }
        }
    }

    // Everything below the mutex is shared between the caller's threads and the line's threads.
    mutable std::mutex mutex;
    // Notified by exchange() for each request heard; mutable, like the mutex, so that the const
    // waitForFrames() can wait on it.
    mutable std::condition_variable framesArrived;
    std::vector<sim::ModuleState> modules;
    sim::SeededRandom noise;
    Misbehaviour misbehaviour;
    std::chrono::microseconds turnaround{2ms};
    bool wireTiming = false;
    QList<QByteArray> received;
    QList<QByteArray> sent;
    // Set by start() and reset only at the end of run(), so the thread may wait on it without
    // holding the mutex.
    std::unique_ptr<sim::PtyMaster> pty;
    QString portPath;
    // The link to remove when the line ends; empty when there is none.
    QString linkPath;

    // start(), stop() and listening one at a time; held apart from mutex so that stop() can join.
    std::mutex lifecycle;
    // The two servers are stored and taken away with both lifecycle and mutex held, so holding
    // either one is enough to look at the pointers.
    std::unique_ptr<sim::TcpServer> modbusTcp;
    std::unique_ptr<sim::TcpServer> rtuTcp;
    // Owned by the pty's thread.
    std::thread thread;
    // Atomic because run() tests it without the mutex.
    std::atomic<bool> stopRequested{false};
    sim::FrameSplitter splitter;
    // Kept between passes because a frame may be ended by silence alone, when no new bytes arrive
    // to work out the listeners again.
    std::vector<std::size_t> hearing; // the modules that heard the bytes held in splitter
    std::deque<Output> outputs;
    std::optional<Clock::time_point> garbledUntil; // bytes at the wrong line, noise due then
    // The time up to which flood bytes have been accounted for, not the time of the last write.
    Clock::time_point floodLast;
    // Tells the first pass of a flood, which clears the line, from the later ones, which only top
    // it up.
    bool flooding = false;

    void run(SimulatedLine* q);
    std::optional<Clock::time_point> nextDeadline() const;
    void handleBytes(ByteView bytes, Clock::time_point now, QList<QByteArray>& frames);
    void handleFrame(const Bytes& frame, Clock::time_point now);
    Exchange exchange(const Bytes& frame, Clock::time_point now, Clock::time_point notBefore,
                      const std::vector<std::size_t>& listeners);
    void disturb(Bytes& reply);
    sim::LineAnswer answerOverTcp(SimulatedLine* q, const Bytes& frame, Clock::time_point now,
                                  Clock::time_point notBefore);
    std::optional<std::uint16_t> listen(SimulatedLine* q, sim::TcpServer::Framing framing,
                                        std::unique_ptr<sim::TcpServer>& server, std::uint16_t port,
                                        QString* error);
    void writeDue(Clock::time_point now, QList<QByteArray>& replies);
    void floodLine(Clock::time_point now);
    static bool hears(const sim::ModuleState& module, const std::optional<sim::PtyLine>& line);
    std::chrono::microseconds characterTime(const sim::ModuleState& module) const;
    Bytes randomBytes(std::size_t count);
    void removeLink();
};

// Goes by the active settings, not the stored ones, since a stored change does not yet affect what
// the module sends.
std::chrono::microseconds SimulatedLine::Impl::characterTime(const sim::ModuleState& module) const
{
    const auto& config = module.activeConfig();
    return sim::characterTime(module.activeRate(), config.stopCode, config.parityCode);
}

// A module hears the other side only when the line can be read, the rates are equal and the stop
// bits fit. With stop code 0, for example, a line set to two stop bits is not heard even at the
// right rate. Parity cannot be checked, as PtyLine does not carry it.
bool SimulatedLine::Impl::hears(const sim::ModuleState& module,
                                const std::optional<sim::PtyLine>& line)
{
    if (!line || line->rate != module.activeRate())
        return false;
    switch (module.activeConfig().stopCode) {
    case 0:
        return !line->twoStopBits;
    case 2:
        return line->twoStopBits;
    default:
        return true; // 1.5 stop bits: a receiver only samples the first
    }
}

// Advances the shared noise generator once per byte, so the caller must hold the mutex.
Bytes SimulatedLine::Impl::randomBytes(std::size_t count)
{
    Bytes bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(noise.next() & 0xFF);
    return bytes;
}

// The earliest of the frame-ending silence, the queued outputs, the pending noise and the next
// flood tick; std::nullopt when none of them is pending. The result may already lie in the past,
// which run() turns into a wait of zero.
std::optional<Clock::time_point> SimulatedLine::Impl::nextDeadline() const
{
    std::optional<Clock::time_point> deadline = splitter.silenceDeadline();
    auto consider = [&deadline](Clock::time_point t) {
        if (!deadline || t < *deadline)
            deadline = t;
    };
    for (const auto& output : outputs)
        consider(output.due);
    if (garbledUntil)
        consider(*garbledUntil);
    if (misbehaviour.flood)
        consider(floodLast + kFloodTick);
    return deadline;
}

// Takes what one pass of run() has read, finds out who can hear it and answers the frames it
// completes. An unfinished frame stays in the splitter until more bytes or a silence end it. Heard
// frames are added to frames for the caller to report after unlocking.
void SimulatedLine::Impl::handleBytes(ByteView bytes, Clock::time_point now,
                                      QList<QByteArray>& frames)
{
    if (misbehaviour.flood)
        return; // the line is talked over; nobody hears anything
    const auto line = pty->line();
    // When the line cannot be read, hears() refuses every module, so the substitute rate only
    // decides how long the garbled stretch lasts.
    const std::int32_t rate = line ? line->rate : modules.front().activeRate();
    const auto silence = std::max<std::chrono::microseconds>(kMinSilence, InterFrameSilence(rate));
    splitter.setSilence(silence);
    hearing.clear();
    // Worked out anew for each read, because the other side may have changed the rate since, and a
    // module's restart may have changed its own.
    for (std::size_t i = 0; i < modules.size(); ++i)
        if (hears(modules[i], line))
            hearing.push_back(i);
    if (hearing.empty()) {
        // At another rate the modules see only garbage.
        splitter.reset();
        // Each further garbled read moves this on, so the noise comes once, after the sender
        // stops. With a silence of 10 ms, reads at 0 and 6 ms give noise at 16 ms, not at 10.
        garbledUntil = now + silence;
        return;
    }
    for (auto& frame : splitter.feed(bytes, now)) {
        frames.append(toQByteArray(frame));
        handleFrame(frame, now);
    }
}

// Applies the faults in a fixed order. The station is changed first and the CRC made anew, so that
// alone it gives a well-formed reply from the wrong station; a bad CRC must come after that or it
// would be repaired. Noise replaces everything but the length. The reply must hold at least a
// station and its CRC.
void SimulatedLine::Impl::disturb(Bytes& reply)
{
    if (misbehaviour.replyStation) {
        reply[0] = *misbehaviour.replyStation;
        // Cuts the old two-byte CRC before a new one is appended: a reply of 5 bytes shrinks to 3
        // and grows back to 5.
        reply.resize(reply.size() - 2);
        AppendCrc(reply);
    }
    // XOR with a value other than zero changes the byte whatever it was: 0x10 becomes 0x4A.
    if (misbehaviour.badCrc)
        reply.back() = static_cast<std::uint8_t>(reply.back() ^ 0x5A);
    if (misbehaviour.noiseReply)
        reply = randomBytes(reply.size());
}

// Puts one request to the listening modules and works out what the line carries back and when. It
// sends nothing itself, so the pty and TCP share it. The caller holds the mutex; notBefore is when
// the previous reply is finished.
Exchange SimulatedLine::Impl::exchange(const Bytes& frame, Clock::time_point now,
                                       Clock::time_point notBefore,
                                       const std::vector<std::size_t>& listeners)
{
    // Recorded before any module is asked, so requests that nobody answers are listed too.
    keep(received, toQByteArray(frame));
    framesArrived.notify_all();
    Exchange result;
    result.settled = std::max(now, notBefore);
    std::vector<Bytes> replies;
    const sim::ModuleState* first = nullptr; // the first to answer sets the framing and timing
    for (const std::size_t i : listeners) {
        auto& module = modules[i];
        Bytes reply;
        if (misbehaviour.exceptionCode != 0) {
            // An exception means the request was not carried out: nothing stored or restarted.
            if (!module.addressedHere(frame))
                continue;
            reply = WithCrc(Bytes{module.activeConfig().station, ExceptionFunction(frame[1]),
                                  misbehaviour.exceptionCode});
        } else {
            auto answer = module.handleFrame(frame, now);
            // An empty reply means that this module stays quiet; the others are still asked.
            if (answer.reply.empty())
                continue;
            if (answer.restart)
                result.restarts.push_back(i);
            reply = std::move(answer.reply);
        }
        // Each reply is disturbed before the replies are combined, so a collision is made of the
        // already faulty frames.
        disturb(reply);
        replies.push_back(std::move(reply));
        if (!first)
            first = &module;
    }
    if (!first)
        return result;
    const auto& config = first->activeConfig();
    // More than one reply means that several listeners answered the same request; their bytes are
    // merged into the one stream the line carries.
    Bytes onLine = sim::CollidedBytes(replies, config.parityCode, config.stopCode);

    // Without wire timing a character takes no time, and every due time below reduces to the
    // delays alone.
    const auto charTime = wireTiming ? characterTime(*first) : 0us;
    // A pty delivers the request at once, so the time it would have spent on the wire is added
    // here. With 1 ms a character, an 8-byte request and a 2 ms turnaround, the reply starts at 10
    // ms, and 5 bytes of it are due at 15 ms.
    const auto requestWire = charTime * static_cast<int>(frame.size());
    // Replies leave one after the other, never overlapping the one before.
    const auto ready = std::max(now + turnaround + misbehaviour.lateBy + requestWire, notBefore);
    // The modules have already acted on the request and the restarts are kept; only the reply is
    // lost.
    if (misbehaviour.silent) {
        result.withheld = true;
        result.settled = ready;
        return result;
    }
    // A single byte cannot be split and goes out whole. With 7 bytes at 1 ms each, ready at 10 ms
    // and a gap of 20 ms, the first 3 bytes are due at 13 ms and the other 4 at 37 ms.
    if (misbehaviour.splitGap > 0ms && onLine.size() >= 2) {
        const auto half = static_cast<std::ptrdiff_t>(onLine.size() / 2);
        Bytes firstHalf(onLine.begin(), onLine.begin() + half);
        Bytes secondHalf(onLine.begin() + half, onLine.end());
        const auto firstDue = ready + charTime * static_cast<int>(firstHalf.size());
        const auto secondDue =
            firstDue + misbehaviour.splitGap + charTime * static_cast<int>(secondHalf.size());
        result.parts.push_back({firstDue, std::move(firstHalf)});
        result.parts.push_back({secondDue, std::move(secondHalf)});
    } else {
        // Copied rather than moved, because the same bytes are handed over as whole below.
        result.parts.push_back({ready + charTime * static_cast<int>(onLine.size()), onLine});
    }
    result.settled = result.parts.back().due;
    result.whole = std::move(onLine);
    return result;
}

// Queues the answer to a frame heard on the pty. The last queued due time is passed as notBefore,
// which keeps the queue in time order.
void SimulatedLine::Impl::handleFrame(const Bytes& frame, Clock::time_point now)
{
    Exchange result = exchange(frame, now, outputs.empty() ? now : outputs.back().due, hearing);
    if (result.withheld || result.parts.empty()) {
        // A withheld reply still has to restart its modules, so an output without bytes carries
        // the restart to the time the reply would have started.
        if (!result.restarts.empty())
            outputs.push_back({result.settled, {}, std::move(result.restarts), true, {}});
        return;
    }
    for (std::size_t i = 0; i < result.parts.size(); ++i) {
        auto& part = result.parts[i];
        // Only the last part takes the restarts and the whole reply, so a split reply is reported
        // once, when it is complete.
        if (i + 1 < result.parts.size())
            outputs.push_back({part.due, std::move(part.bytes), {}, false, {}});
        else
            outputs.push_back({part.due, std::move(part.bytes), std::move(result.restarts), true,
                               std::move(result.whole)});
    }
}

// The TCP servers' way to the modules. It locks the mutex itself, so it must not be called with it
// held, and it returns the timed parts for the server to send. It does not touch the pty, so TCP
// works without start().
sim::LineAnswer SimulatedLine::Impl::answerOverTcp(SimulatedLine* q, const Bytes& frame,
                                                   Clock::time_point now,
                                                   Clock::time_point notBefore)
{
    sim::LineAnswer answer;
    {
        std::lock_guard lock(mutex);
        // TCP has no rate: every module hears it.
        std::vector<std::size_t> everyone(modules.size());
        std::iota(everyone.begin(), everyone.end(), std::size_t{0});
        Exchange result = exchange(frame, now, notBefore, everyone);
        answer.parts = std::move(result.parts);
        answer.withheld = result.withheld;
        answer.settled = result.settled;
        // Left unset when there is nothing to do afterwards, that is, with no restart and no reply
        // to report.
        if (!result.restarts.empty() || (!result.withheld && !result.whole.empty()))
            answer.afterSent = [this, q, withheld = result.withheld,
                                whole = std::move(result.whole),
                                restarts = std::move(result.restarts)] {
                // Filled under the lock but emitted after it: a directly connected slot may call
                // back into this object, and the mutex is not recursive.
                QByteArray reply;
                {
                    std::lock_guard settleLock(mutex);
                    for (const std::size_t i : restarts)
                        modules[i].restart();
                    if (!withheld && !whole.empty()) {
                        keep(sent, toQByteArray(whole));
                        reply = sent.back();
                    }
                }
                if (!reply.isEmpty())
                    emit q->replySent(reply);
            };
    }
    emit q->requestReceived(toQByteArray(frame));
    return answer;
}

// Writes every output whose time has come, then the noise for a garbled stretch that has ended.
// What was sent is added to replies for run() to report after unlocking.
void SimulatedLine::Impl::writeDue(Clock::time_point now, QList<QByteArray>& replies)
{
    while (!outputs.empty() && outputs.front().due <= now) {
        Output output = std::move(outputs.front());
        outputs.pop_front();
        // Bytes the driver cannot take (nobody reads the other side) are lost, as on a wire.
        pty->write(output.bytes);
        // Skips the first half of a split reply and the empty outputs that only carry a restart.
        if (output.lastPart && !output.wholeReply.empty()) {
            keep(sent, toQByteArray(output.wholeReply));
            replies.append(sent.back());
        }
        // After the write, so the reply is out before its module restarts.
        for (const std::size_t i : output.restartAfter)
            modules[i].restart();
    }
    // Cleared even when no noise is wanted; otherwise the past deadline would keep run() from
    // waiting at all.
    if (garbledUntil && *garbledUntil <= now) {
        garbledUntil.reset();
        if (misbehaviour.noiseAtWrongLine) {
            const Bytes bytes = randomBytes(static_cast<std::size_t>(noise.between(3, 12)));
            pty->write(bytes);
            keep(sent, toQByteArray(bytes));
            replies.append(sent.back());
        }
    }
}

// Keeps the line filled at the first module's character rate, whether or not wire timing is on.
// The first pass only clears what was under way and notes the time; bytes follow from the next
// tick.
void SimulatedLine::Impl::floodLine(Clock::time_point now)
{
    if (!misbehaviour.flood) {
        flooding = false;
        return;
    }
    if (!flooding) {
        flooding = true;
        floodLast = now;
        splitter.reset();
        // Replies still due drown in the flood; a restart they were waiting for happens now.
        for (const auto& output : outputs)
            for (const std::size_t i : output.restartAfter)
                modules[i].restart();
        outputs.clear();
    }
    // At least 1 µs, since it is divided by just below.
    const auto charTime = std::max(characterTime(modules.front()), std::chrono::microseconds{1});
    // Whole characters that fit in the time passed. At 1 ms each, 5.4 ms give 5 bytes; floodLast
    // then moves on by 5 ms, and the remaining 0.4 ms counts towards the next tick.
    const auto count = std::min<std::int64_t>((now - floodLast) / charTime, 4096);
    if (count <= 0)
        return;
    floodLast += charTime * count;
    // Reached when the limit of 4096 bytes cuts the count. At 10 µs a character and 100 ms behind,
    // 4096 bytes cover about 41 ms, and the remaining 59 ms exceed the 20 ms allowed and are
    // dropped.
    if (now - floodLast > kFloodTick * 4)
        floodLast = now; // fell behind (nobody reads); do not catch up in one burst
    // With the top bit set, no flood byte names a station up to 127: where a busy machine keeps
    // this thread from topping the line up for a moment, what a search then hears of it is noise,
    // never a second sender of the station it asked.
    Bytes bytes = randomBytes(static_cast<std::size_t>(count));
    for (auto& byte : bytes)
        byte |= 0x80;
    pty->write(bytes);
}

// The body of the line's thread: wait for bytes or the next deadline, then read, answer, write and
// flood under one lock, and report once it is released. On leaving the loop it takes the line down
// itself, and replies still queued are dropped.
void SimulatedLine::Impl::run(SimulatedLine* q)
{
    std::array<std::uint8_t, 4096> buffer{};
    while (!stopRequested.load()) {
        std::chrono::microseconds timeout = kIdleWait;
        {
            std::lock_guard lock(mutex);
            // Rounded up, so that with 300 ns left the thread waits 1 µs instead of spinning with
            // a time-out of zero until the deadline. An overdue one becomes zero.
            if (const auto deadline = nextDeadline()) {
                const auto left =
                    std::chrono::ceil<std::chrono::microseconds>(*deadline - Clock::now());
                timeout = std::clamp<std::chrono::microseconds>(left, 0us, kIdleWait);
            }
        }
        // Waits without the mutex, so that other threads can use the modules meanwhile. Apart from
        // a failure the result is not looked at, as the steps below find out for themselves what
        // there is to do.
        const auto result = pty->wait(timeout);
        if (stopRequested.load())
            break;
        // A failed wait may return at once; the pause keeps the loop from using up a processor.
        if (result == sim::PtyMaster::WaitResult::Failed)
            std::this_thread::sleep_for(5ms);

        QList<QByteArray> frames;
        QList<QByteArray> replies;
        {
            std::lock_guard lock(mutex);
            Bytes bytes;
            // Reads until nothing is left, so that one pass handles all waiting bytes as one
            // piece.
            while (const auto n = pty->read(buffer))
                bytes.insert(bytes.end(), buffer.begin(),
                             buffer.begin() + static_cast<std::ptrdiff_t>(n));
            const auto now = Clock::now();
            if (!bytes.empty())
                handleBytes(bytes, now, frames);
            // After the new bytes have been fed, so a frame is not ended by a silence that they
            // have just broken.
            for (auto& frame : splitter.flushIfSilent(now)) {
                frames.append(toQByteArray(frame));
                handleFrame(frame, now);
            }
            // Before the flood, whose first pass throws the queue away: replies already due still
            // get out.
            writeDue(now, replies);
            floodLine(now);
        }
        // Requests before replies, so that a reply written in the same pass is not reported ahead
        // of its request.
        for (const auto& frame : frames)
            emit q->requestReceived(frame);
        for (const auto& reply : replies)
            emit q->replySent(reply);
    }
    // stop() joins while holding only lifecycle, so the mutex can be had here.
    std::lock_guard lock(mutex);
    // The link is checked against the device while its name is still known.
    removeLink();
    // Closing the master hangs up the other side: it sees the port gone.
    pty.reset();
    portPath.clear();
    outputs.clear();
    splitter.reset();
    garbledUntil.reset();
    flooding = false;
}

// Needs the mutex held and portPath still set. The link is forgotten even when it is left in place
// because it points elsewhere.
void SimulatedLine::Impl::removeLink()
{
    if (linkPath.isEmpty())
        return;
    // Only while it still points at this line's device: a link that another simulated line has
    // taken over since is theirs.
    std::error_code error;
    const auto link = fsPath(linkPath);
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, error)) &&
        std::filesystem::read_symlink(link, error) == fsPath(portPath) && !error)
        std::filesystem::remove(link, error);
    linkPath.clear();
}

// Shared by both TCP framings; server is the member to fill. Holding lifecycle throughout keeps
// two calls from both finding it empty, and keeps stop() from missing a server that is just being
// made.
std::optional<std::uint16_t> SimulatedLine::Impl::listen(SimulatedLine* q,
                                                         sim::TcpServer::Framing framing,
                                                         std::unique_ptr<sim::TcpServer>& server,
                                                         std::uint16_t port, QString* error)
{
    std::lock_guard running(lifecycle);
    if (server) {
        if (error)
            *error = QStringLiteral("already listening on port %1").arg(server->port());
        return std::nullopt;
    }
    std::string reason;
    // Made without the mutex, which the callback needs: a request may come in before this function
    // has stored the server.
    auto made = sim::TcpServer::listen(
        framing, port,
        [this, q](const Bytes& frame, Clock::time_point now, Clock::time_point notBefore) {
            return answerOverTcp(q, frame, now, notBefore);
        },
        reason);
    if (!made) {
        if (error)
            *error = QString::fromStdString(reason);
        return std::nullopt;
    }
    const auto bound = made->port();
    std::lock_guard lock(mutex);
    server = std::move(made);
    return bound;
}

SimulatedLine::SimulatedLine(const std::vector<std::uint8_t>& stations, std::uint64_t seed,
                             QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>(stations, seed))
{
    // The frame log hears what the line hears, on the line's own threads, as it happens.
    connect(
        this, &SimulatedLine::requestReceived, this,
        [](const QByteArray& frame) {
            // Runs on the emitting thread, which has released the mutex by then.
            VX16T_LINE_LOG << "request heard" << LineLogFrame(viewOf(frame));
        },
        Qt::DirectConnection);
    connect(
        this, &SimulatedLine::replySent, this,
        [](const QByteArray& reply) {
            VX16T_LINE_LOG << "reply sent" << LineLogFrame(viewOf(reply));
        },
        Qt::DirectConnection);
}

// The line's thread and the TCP callbacks use this object, so they are ended before its members
// go.
SimulatedLine::~SimulatedLine()
{
    stop();
}

std::size_t SimulatedLine::moduleCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->modules.size();
}

// Opens the pty and starts its thread. On failure nothing is left running, and error, if given,
// holds the reason.
bool SimulatedLine::start(QString* error)
{
    std::lock_guard running(m_impl->lifecycle);
    std::lock_guard lock(m_impl->mutex);
    // The thread can outlast the pty here: when stop() was called on the line's own thread, it is
    // still to be joined, and assigning over a joinable std::thread would end the program.
    if (m_impl->pty || m_impl->thread.joinable()) {
        if (error)
            *error = QStringLiteral("the simulated module is already running");
        return false;
    }
    const auto& first = m_impl->modules.front();
    std::string reason;
    // The other side finds the line already set as the first module expects it. Stop code 2 opens
    // it with two stop bits, any other with one.
    m_impl->pty =
        sim::PtyMaster::open({first.activeRate(), first.activeConfig().stopCode == 2}, reason);
    if (!m_impl->pty) {
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    m_impl->portPath = QString::fromStdString(m_impl->pty->slavePath());
    m_impl->stopRequested = false;
    // The new thread soon needs the mutex held here, so it does its first work after start() has
    // returned.
    m_impl->thread = std::thread([this] { m_impl->run(this); });
    return true;
}

// Ends the servers and the pty's thread. Calling it again, or without start(), does no harm: there
// is then nothing to wake, end or join.
void SimulatedLine::stop()
{
    std::lock_guard running(m_impl->lifecycle);
    // Set before wake(), so that the woken thread finds it and leaves the loop.
    m_impl->stopRequested = true;
    std::unique_ptr<sim::TcpServer> modbusTcp;
    std::unique_ptr<sim::TcpServer> rtuTcp;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->pty)
            m_impl->pty->wake();
        modbusTcp = std::move(m_impl->modbusTcp);
        rtuTcp = std::move(m_impl->rtuTcp);
    }
    // Their threads take the mutex to settle what is under way: ended without holding it.
    modbusTcp.reset();
    rtuTcp.reset();
    // A slot connected directly runs on the line's thread and may call stop(); a thread cannot
    // join itself, so it then ends by itself after the slot returns.
    if (m_impl->thread.joinable() && m_impl->thread.get_id() != std::this_thread::get_id())
        m_impl->thread.join();
}

// Turns false when the thread has taken the pty down, not when a stop is requested.
bool SimulatedLine::isRunning() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->pty != nullptr;
}

// Empty while the line is not running.
QString SimulatedLine::portPath() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->portPath;
}

// Makes path a link to the pty's slave, or keeps it if it is one already. A file, or a link to
// something else that may be in use, is refused rather than replaced.
bool SimulatedLine::link(const QString& path, QString* error)
{
    namespace fs = std::filesystem;
    std::lock_guard lock(m_impl->mutex);
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_impl->pty)
        return fail(QStringLiteral("the simulated module is not running"));
    const fs::path link = fsPath(path);
    const fs::path device = fsPath(m_impl->portPath);
    std::error_code ec;
    // Does not follow the link, so one whose target is gone still counts as existing.
    const auto status = fs::symlink_status(link, ec);
    if (fs::exists(status)) {
        if (!fs::is_symlink(status))
            return fail(QStringLiteral("%1 exists and is not a link").arg(path));
        const fs::path target = fs::read_symlink(link, ec);
        // A slave that is gone: the link of a simulated module that ended without removing it.
        std::error_code missing;
        // Both conditions are needed. A link to /dev/pts/7 is stale once that device is gone,
        // while a link to /dev/ttyUSB0 is refused even when the device is unplugged.
        const bool stale = !ec && pathText(target.native()).startsWith(kPtySlaveDirectory) &&
                           !fs::exists(fs::symlink_status(target, missing));
        if (ec || (target != device && !stale))
            return fail(QStringLiteral("%1 is a link to %2, which is not ours (another simulated "
                                       "module?); remove it or choose another path")
                            .arg(path, pathText(target.native())));
        if (target != device && !fs::remove(link, ec))
            return fail(QStringLiteral("cannot replace the stale link %1").arg(path));
    }
    // False only for a link found above that already leads to this device; otherwise the path is
    // free by now.
    if (!fs::is_symlink(fs::symlink_status(link, ec))) {
        fs::create_symlink(device, link, ec);
        if (ec)
            return fail(QStringLiteral("cannot make the link %1: %2")
                            .arg(path, QString::fromStdString(ec.message())));
    }
    // The former link goes only once the new one is in place, so a failure above leaves it
    // working. With the same path it must stay, or the link just made would be removed.
    if (m_impl->linkPath != path)
        m_impl->removeLink();
    m_impl->linkPath = path;
    return true;
}

QString SimulatedLine::linkPath() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->linkPath;
}

// Returns the port the server reports, or std::nullopt if it cannot listen or already does.
std::optional<std::uint16_t> SimulatedLine::listenModbusTcp(std::uint16_t port, QString* error)
{
    return m_impl->listen(this, sim::TcpServer::Framing::ModbusTcp, m_impl->modbusTcp, port, error);
}

std::optional<std::uint16_t> SimulatedLine::listenRtuOverTcp(std::uint16_t port, QString* error)
{
    return m_impl->listen(this, sim::TcpServer::Framing::Rtu, m_impl->rtuTcp, port, error);
}

// Holds for requests answered from now on; replies already queued keep their times. A negative
// value counts as zero.
void SimulatedLine::setTurnaround(std::chrono::microseconds turnaround)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->turnaround = std::max<std::chrono::microseconds>(turnaround, 0us);
}

void SimulatedLine::setWireTiming(bool on)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->wireTiming = on;
}

void SimulatedLine::setMisbehaviour(const Misbehaviour& misbehaviour)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->misbehaviour = misbehaviour;
    // Negative delays are raised to zero, so a reply cannot be moved ahead of its turnaround nor
    // its second half ahead of the first. misbehaviour() returns these adjusted values.
    m_impl->misbehaviour.lateBy = std::max(misbehaviour.lateBy, 0ms);
    m_impl->misbehaviour.splitGap = std::max(misbehaviour.splitGap, 0ms);
    if (m_impl->pty)
        m_impl->pty->wake(); // a flood starts now, not at the next request
}

SimulatedLine::Misbehaviour SimulatedLine::misbehaviour() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->misbehaviour;
}

QList<QByteArray> SimulatedLine::receivedFrames() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->received;
}

QList<QByteArray> SimulatedLine::sentReplies() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->sent;
}

// Clears both lists together; waitForFrames() then counts from zero again.
void SimulatedLine::clearReceivedFrames()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->received.clear();
    m_impl->sent.clear();
}

// std::nullopt both when the line is not running and when its settings cannot be read.
std::optional<SimulatedLine::PeerLine> SimulatedLine::peerLine() const
{
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->pty)
        return std::nullopt;
    return m_impl->pty->line();
}

// Counts all requests kept since the last clear, not those arriving during the call, so it returns
// at once if enough are there. The list holds at most kMaxKept entries, so a greater count can
// only time out.
bool SimulatedLine::waitForFrames(qsizetype count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->framesArrived.wait_for(lock, timeout,
                                          [&] { return m_impl->received.size() >= count; });
}

// One module's registers, under the line's mutex.
template <typename F> decltype(auto) SimulatedLine::Module::withState(F&& use) const
{
    std::lock_guard lock(m_line->m_impl->mutex);
    // at() throws std::out_of_range for an index without a module. The callbacks below return by
    // value, so a result is copied before the lock is released.
    return use(m_line->m_impl->modules.at(m_index));
}

SimulatedLine::LineConfig SimulatedLine::Module::activeConfig() const
{
    return withState([](sim::ModuleState& m) { return m.activeConfig(); });
}

SimulatedLine::LineConfig SimulatedLine::Module::storedConfig() const
{
    return withState([](sim::ModuleState& m) { return m.storedConfig(); });
}

bool SimulatedLine::Module::setConfig(const LineConfig& config)
{
    return withState([&](sim::ModuleState& m) { return m.setConfig(config); });
}

// Takes effect at once, without waiting for replies that are still queued.
void SimulatedLine::Module::restart()
{
    withState([](sim::ModuleState& m) { m.restart(); });
}

void SimulatedLine::Module::setSettingsAtOnce(bool atOnce)
{
    withState([&](sim::ModuleState& m) { m.setSettingsAtOnce(atOnce); });
}

void SimulatedLine::Module::setNoise(int channel, int tenths)
{
    // Any other channel is ignored without taking the lock.
    if (channel >= 1 && channel <= reg::kChannels)
        withState([&](sim::ModuleState& m) { m.setNoise(channel - 1, tenths); });
}

void SimulatedLine::Module::setConnected(bool connected)
{
    withState([&](sim::ModuleState& m) { m.setConnected(connected); });
}

void SimulatedLine::Module::setForgetsWrites(bool forgets)
{
    withState([&](sim::ModuleState& m) { m.setForgetsWrites(forgets); });
}

std::int32_t SimulatedLine::Module::lineRate() const
{
    return withState([](sim::ModuleState& m) { return m.activeRate(); });
}

std::optional<std::uint16_t> SimulatedLine::Module::readRegister(std::uint16_t address) const
{
    return withState([&](sim::ModuleState& m) { return m.readRegister(address, Clock::now()); });
}

bool SimulatedLine::Module::writeRegister(std::uint16_t address, std::uint16_t value)
{
    // Turns the result round: what tests true in ModuleState is returned as false here.
    return withState([&](sim::ModuleState& m) { return !m.writeRegister(address, value); });
}

std::int16_t SimulatedLine::Module::temperature(int channel) const
{
    // A channel out of range gives 0, which a caller cannot tell from a reading of 0.
    return withState([&](sim::ModuleState& m) {
        return validChannel(channel) ? m.reportedTemperature(channel - 1, Clock::now())
                                     : std::int16_t{0};
    });
}

std::int16_t SimulatedLine::Module::rawTemperature(int channel) const
{
    return withState([&](sim::ModuleState& m) {
        return validChannel(channel) ? m.rawTemperature(channel - 1, Clock::now())
                                     : std::int16_t{0};
    });
}

void SimulatedLine::Module::setRawTemperature(int channel, std::int16_t tenths)
{
    // Channel 1 sets index 0; a channel out of range changes nothing.
    withState([&](sim::ModuleState& m) {
        if (validChannel(channel))
            m.setRawTemperature(channel - 1, tenths);
    });
}

bool SimulatedLine::Module::channelOpen(int channel) const
{
    // A channel out of range is reported as not open.
    return withState(
        [&](sim::ModuleState& m) { return validChannel(channel) && m.channelOpen(channel - 1); });
}

void SimulatedLine::Module::setChannelOpen(int channel, bool open)
{
    withState([&](sim::ModuleState& m) {
        if (validChannel(channel))
            m.setChannelOpen(channel - 1, open);
    });
}

std::int16_t SimulatedLine::Module::offset(int channel) const
{
    return withState([&](sim::ModuleState& m) {
        return validChannel(channel) ? m.offset(channel - 1) : std::int16_t{0};
    });
}

void SimulatedLine::Module::setOffset(int channel, std::int16_t tenths)
{
    withState([&](sim::ModuleState& m) {
        if (validChannel(channel))
            m.setOffset(channel - 1, tenths);
    });
}

std::uint16_t SimulatedLine::Module::thermocoupleType(int channel) const
{
    return withState([&](sim::ModuleState& m) {
        return validChannel(channel) ? m.thermocoupleType(channel - 1) : std::uint16_t{0};
    });
}

bool SimulatedLine::Module::setThermocoupleType(int channel, std::uint16_t code)
{
    // False for a channel out of range as well as for a code that the module refuses.
    return withState([&](sim::ModuleState& m) {
        return validChannel(channel) && m.setThermocoupleType(channel - 1, code);
    });
}

std::int16_t SimulatedLine::Module::moduleTemperature() const
{
    return withState([](sim::ModuleState& m) { return m.moduleTemperature(Clock::now()); });
}

void SimulatedLine::Module::setModuleTemperature(std::int16_t tenths)
{
    withState([&](sim::ModuleState& m) { m.setModuleTemperature(tenths); });
}

std::uint16_t SimulatedLine::Module::randomId() const
{
    return withState([](sim::ModuleState& m) { return m.randomId(); });
}

void SimulatedLine::Module::setRandomId(std::uint16_t id)
{
    withState([&](sim::ModuleState& m) { m.setRandomId(id); });
}

void SimulatedLine::Module::setDriftInterval(std::chrono::milliseconds interval)
{
    // The current time is passed along with the interval, read while the lock is held.
    withState([&](sim::ModuleState& m) { m.setDriftInterval(interval, Clock::now()); });
}

} // namespace vx16t
