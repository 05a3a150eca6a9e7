/*
 * Runs one simulated module behind a pseudo-terminal, on a worker thread that sleeps until bytes
 * come or something falls due. Bytes read from the pty pass through the splitter; each frame cut
 * from them goes to the module state, and the answer is queued with the time at which it is to be
 * written. The public methods reach the same state from other threads, so both sides take one
 * mutex, while a second one keeps start() and stop() apart. The worker releases the mutex while it
 * waits and while it emits signals. It also closes the pty and removes the link itself when its
 * loop ends.
 */
#include "SimulatedModule.h"

#include "FrameSplitter.h"
#include "Pty.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vx16t {

using namespace std::chrono_literals;
using sim::Clock;

namespace {

// A quiet line ends a frame after 3.5 characters; a pty hands bytes over with some scheduling
// jitter, so never less than this.
constexpr std::chrono::microseconds kMinSilence = 10ms;
// How often the flood tops the line up.
constexpr std::chrono::milliseconds kFloodTick = 5ms;
// Longest wait when nothing is due. stop() and setMisbehaviour() wake the pty, so they do not have
// to sit this out.
constexpr std::chrono::milliseconds kIdleWait = 1000ms;
// A demo may run for days; the introspection lists keep the newest this many entries.
constexpr qsizetype kMaxKept = 10'000;

// Drops the oldest entry before adding, so a list at 10,000 entries stays at 10,000.
void keep(QList<QByteArray>& list, QByteArray entry)
{
    if (list.size() >= kMaxKept)
        list.removeFirst();
    list.append(std::move(entry));
}

// The QByteArray constructor copies the bytes, so the result may outlive the buffer behind the
// view.
QByteArray toQByteArray(ByteView bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Callers test this before they subtract 1: the state counts channels from 0, so channel 1 is
// index 0 there.
bool validChannel(int channel)
{
    return channel >= 1 && channel <= reg::kChannels;
}

// One write to the line, due at a given time; a restart may follow it.
struct Output {
    // With wire timing on, this is when the last byte would have arrived, because the pty is
    // handed all the bytes at once.
    Clock::time_point due;
    // Empty when a silenced reply leaves only its restart to be carried out.
    Bytes bytes;
    bool restartAfter = false;
    bool lastPart = true; // the whole reply is out once this part is written
    Bytes wholeReply;     // what replySent reports, on the last part
};

} // namespace

struct SimulatedModule::Impl {
    // The noise has a generator of its own, with a seed derived from the module's: the same seed
    // repeats the same noise, and drawing noise does not advance the state's generator.
    explicit Impl(std::uint64_t seed) : state(seed, Clock::now()), noise(seed ^ 0x6E6F697365ULL) {}

    // Everything below the mutex is shared between the caller's threads and the module's thread.
    mutable std::mutex mutex;
    // Notified by handleFrame() with the mutex held; mutable because waitForFrames() is const.
    mutable std::condition_variable framesArrived;
    sim::ModuleState state;
    sim::SeededRandom noise;
    Misbehaviour misbehaviour;
    std::chrono::milliseconds turnaround{2};
    bool wireTiming = true;
    QList<QByteArray> received;
    QList<QByteArray> sent;
    // Set means running. Once the thread is up, only the end of run() resets it, so the wait()
    // that run() makes without the mutex keeps a live object.
    std::unique_ptr<sim::Pty> pty;
    QString portPath;
    QString linkPath;

    // start() and stop() one at a time; held apart from mutex so that stop() can join.
    std::mutex lifecycle;
    // Owned by the module's thread.
    std::thread thread;
    // Atomic because run() tests it without holding the mutex.
    std::atomic<bool> stopRequested{false};
    sim::FrameSplitter splitter;
    std::deque<Output> outputs;
    std::optional<Clock::time_point> garbledUntil; // bytes at the wrong line, noise due then
    // The time up to which flood bytes have been accounted for; it advances by whole characters.
    Clock::time_point floodLast;
    bool flooding = false;

    void run(SimulatedModule* q);
    std::optional<Clock::time_point> nextDeadline() const;
    void handleBytes(ByteView bytes, Clock::time_point now, QList<QByteArray>& frames);
    void handleFrame(const Bytes& frame, Clock::time_point now);
    void schedule(Bytes reply, bool restart, Clock::time_point now,
                  std::chrono::microseconds requestWire);
    void writeDue(Clock::time_point now, QList<QByteArray>& replies);
    void floodLine(Clock::time_point now);
    bool lineMatches() const;
    std::chrono::microseconds characterTime() const;
    Bytes randomBytes(std::size_t count);
    void removeLink();
};

// Uses the settings in effect, so a stored but not yet active baud code leaves the timing alone.
// Like the other Impl helpers that touch the state, it expects the caller to hold the mutex.
std::chrono::microseconds SimulatedModule::Impl::characterTime() const
{
    const auto& config = state.activeConfig();
    return sim::characterTime(state.activeRate(), config.stopCode, config.parityCode);
}

// Needs an open pty. If the line's settings cannot be had, that counts as no match and the module
// hears nothing.
bool SimulatedModule::Impl::lineMatches() const
{
    const auto line = pty->line();
    if (!line || line->rate != state.activeRate())
        return false;
    switch (state.activeConfig().stopCode) {
    case 0:
        return !line->twoStopBits;
    case 2:
        return line->twoStopBits;
    default:
        return true; // 1.5 stop bits: a receiver only samples the first
    }
}

Bytes SimulatedModule::Impl::randomBytes(std::size_t count)
{
    Bytes bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(noise.next() & 0xFF);
    return bytes;
}

// Gives the earliest of the splitter's silence, the queued writes, the pending noise and the next
// flood tick. With none of them pending it gives no value, and run() waits for kIdleWait.
std::optional<Clock::time_point> SimulatedModule::Impl::nextDeadline() const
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

void SimulatedModule::Impl::handleBytes(ByteView bytes, Clock::time_point now,
                                        QList<QByteArray>& frames)
{
    if (misbehaviour.flood)
        return; // the module is talking over everything; it hears nothing
    // Three and a half characters, multiplied before dividing to keep the half. A 10-bit character
    // at 9600 bits per second takes about 1.04 ms, which gives 3.6 ms, so the 10 ms minimum wins;
    // at 1200 it would be about 29 ms. Worked out for each batch of bytes, since a restart may
    // have changed the rate.
    const auto silence = std::max<std::chrono::microseconds>(kMinSilence, characterTime() * 7 / 2);
    splitter.setSilence(silence);
    if (!lineMatches()) {
        // At another rate the module sees only garbage.
        splitter.reset();
        // Each further batch moves this time on, so a burst that arrives in several reads is
        // followed by one piece of noise, after it has ended.
        garbledUntil = now + silence;
        return;
    }
    for (auto& frame : splitter.feed(bytes, now)) {
        frames.append(toQByteArray(frame));
        handleFrame(frame, now);
    }
}

void SimulatedModule::Impl::handleFrame(const Bytes& frame, Clock::time_point now)
{
    // Recorded before the state looks at the frame, so a request that gets no answer still counts
    // for waitForFrames().
    keep(received, toQByteArray(frame));
    framesArrived.notify_all();
    const auto requestWire = characterTime() * static_cast<int>(frame.size());
    if (misbehaviour.exceptionCode != 0) {
        // An exception means the request was not carried out: nothing is stored or restarted.
        if (!state.addressedHere(frame))
            return;
        // An exception repeats the function code with its top bit set: 03 becomes 83, 16 (hex 10)
        // becomes 90. The two zeros hold the place of the CRC, which is computed over the first
        // three bytes.
        Bytes reply{state.activeConfig().station, static_cast<std::uint8_t>(frame[1] | 0x80),
                    misbehaviour.exceptionCode, 0, 0};
        GetCRC(reply, 3, reply[3], reply[4]);
        schedule(std::move(reply), false, now, requestWire);
        return;
    }
    // The state carries out the request here, at once; only the reply and a restart are put off to
    // their due time.
    auto answer = state.handleFrame(frame, now);
    if (answer.reply.empty())
        return;
    schedule(std::move(answer.reply), answer.restart, now, requestWire);
}

// Turns a reply into one or two queued writes. The changes to its bytes come in a fixed order: the
// station with a fresh CRC, then the spoilt CRC, then noise. Spoiling the CRC first would be
// undone when the station is replaced.
void SimulatedModule::Impl::schedule(Bytes reply, bool restart, Clock::time_point now,
                                     std::chrono::microseconds requestWire)
{
    // The CRC is renewed over everything but its own two bytes, so the reply differs by its
    // station and does not fail the CRC check as well.
    if (misbehaviour.replyStation) {
        reply[0] = *misbehaviour.replyStation;
        GetCRC(reply, static_cast<std::int16_t>(reply.size() - 2), reply[reply.size() - 2],
               reply[reply.size() - 1]);
    }
    // XOR with a value other than zero changes the byte whatever it was, so the CRC cannot come
    // out right by chance.
    if (misbehaviour.badCrc)
        reply.back() = static_cast<std::uint8_t>(reply.back() ^ 0x5A);
    if (misbehaviour.noiseReply)
        reply = randomBytes(reply.size());

    const auto charTime = wireTiming ? characterTime() : std::chrono::microseconds{0};
    // The earliest start of the reply. Raising it to the due time of the last queued entry also
    // keeps the queue sorted by time, which writeDue() relies on.
    auto ready = now + turnaround + misbehaviour.lateBy + (wireTiming ? requestWire : 0us);
    // Replies leave one after the other, never overlapping on the line.
    if (!outputs.empty())
        ready = std::max(ready, outputs.back().due);
    if (misbehaviour.silent) {
        // The restart still has to happen although nothing is sent, so an entry without bytes
        // carries it; its empty wholeReply keeps it out of the sent list.
        if (restart)
            outputs.push_back({ready, {}, true, true, {}});
        return;
    }
    if (misbehaviour.splitGap > 0ms && reply.size() >= 2) {
        // An odd length puts the extra byte in the second half: 5 bytes go out as 2 and 3. The
        // restart and the report of the whole reply travel with the second half, so neither
        // happens between the two.
        const auto half = static_cast<std::ptrdiff_t>(reply.size() / 2);
        Bytes first(reply.begin(), reply.begin() + half);
        Bytes second(reply.begin() + half, reply.end());
        const auto firstDue = ready + charTime * static_cast<int>(first.size());
        const auto secondDue =
            firstDue + misbehaviour.splitGap + charTime * static_cast<int>(second.size());
        outputs.push_back({firstDue, std::move(first), false, false, {}});
        outputs.push_back({secondDue, std::move(second), restart, true, std::move(reply)});
        return;
    }
    // For an 8-byte request and a 21-byte reply at 9600 8N1, with the default turnaround and wire
    // timing on, this is about 8.3 + 2 + 21.9 = 32.2 ms after the request was handled; with wire
    // timing off it is 2 ms.
    const auto due = ready + charTime * static_cast<int>(reply.size());
    Bytes whole = reply;
    outputs.push_back({due, std::move(reply), restart, true, std::move(whole)});
}

void SimulatedModule::Impl::writeDue(Clock::time_point now, QList<QByteArray>& replies)
{
    // The queue is in order of due time, so the first entry that is not yet due ends the search.
    while (!outputs.empty() && outputs.front().due <= now) {
        Output output = std::move(outputs.front());
        outputs.pop_front();
        // Bytes the driver cannot take (nobody reads the other side) are lost, as on a wire.
        pty->write(output.bytes);
        // A reply sent in halves is recorded once, complete, after its second half.
        if (output.lastPart && !output.wholeReply.empty()) {
            keep(sent, toQByteArray(output.wholeReply));
            replies.append(sent.back());
        }
        if (output.restartAfter)
            state.restart();
    }
    if (garbledUntil && *garbledUntil <= now) {
        // Cleared even when no noise is wanted: a time left in the past would make nextDeadline()
        // return it again and again, and run() would loop without sleeping.
        garbledUntil.reset();
        if (misbehaviour.noiseAtWrongLine) {
            const Bytes bytes = randomBytes(static_cast<std::size_t>(noise.between(3, 12)));
            pty->write(bytes);
            keep(sent, toQByteArray(bytes));
            replies.append(sent.back());
        }
    }
}

// Called in each round of run(). The first call with the flood on only sets the starting time, as
// no time has passed yet; later calls write as many bytes as the line would have carried since.
void SimulatedModule::Impl::floodLine(Clock::time_point now)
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
            if (output.restartAfter)
                state.restart();
        outputs.clear();
    }
    // At least 1 µs, so that the division below never divides by zero.
    const auto charTime = std::max(characterTime(), std::chrono::microseconds{1});
    const auto count = std::min<std::int64_t>((now - floodLast) / charTime, 4096);
    if (count <= 0)
        return;
    // Advances by the characters sent and not to now, so the remainder carries over: 5 ms at 1.04
    // ms a character gives 4 bytes, and the 0.83 ms left counts towards the next tick.
    floodLast += charTime * count;
    if (now - floodLast > kFloodTick * 4)
        floodLast = now; // fell behind (nobody reads); do not catch up in one burst
    pty->write(randomBytes(static_cast<std::size_t>(count)));
}

// Body of the worker thread: work out how long to sleep, wait without the mutex, then read, answer
// and write under it, and emit the signals last.
void SimulatedModule::Impl::run(SimulatedModule* q)
{
    std::array<std::uint8_t, 4096> buffer{};
    while (!stopRequested.load()) {
        std::chrono::microseconds timeout = kIdleWait;
        {
            std::lock_guard lock(mutex);
            if (const auto deadline = nextDeadline()) {
                // Rounded up, so that a remainder below a microsecond does not become a zero wait
                // and an idle round before the deadline. The clamp turns a deadline already past
                // into no wait at all.
                const auto left =
                    std::chrono::ceil<std::chrono::microseconds>(*deadline - Clock::now());
                timeout = std::clamp<std::chrono::microseconds>(left, 0us, kIdleWait);
            }
        }
        const auto result = pty->wait(timeout);
        if (stopRequested.load())
            break;
        // Keeps a wait that fails again and again from taking a whole processor.
        if (result == sim::Pty::WaitResult::Failed)
            std::this_thread::sleep_for(5ms);

        QList<QByteArray> frames;
        QList<QByteArray> replies;
        {
            std::lock_guard lock(mutex);
            Bytes bytes;
            // Empties the pty first, so bytes that arrived together reach the splitter as one
            // batch with one time stamp.
            while (const auto n = pty->read(buffer))
                bytes.insert(bytes.end(), buffer.begin(),
                             buffer.begin() + static_cast<std::ptrdiff_t>(n));
            const auto now = Clock::now();
            if (!bytes.empty())
                handleBytes(bytes, now, frames);
            // Also reached in rounds without new bytes, which is how a silence after an unfinished
            // frame gets noticed.
            for (auto& frame : splitter.flushIfSilent(now)) {
                frames.append(toQByteArray(frame));
                handleFrame(frame, now);
            }
            // Comes before the flood, so replies already due still go out before a starting flood
            // empties the queue.
            writeDue(now, replies);
            floodLine(now);
        }
        // Emitted after the mutex is released: a slot connected directly runs on this thread and
        // may call the module's methods, which lock the same non-recursive mutex.
        for (const auto& frame : frames)
            emit q->requestReceived(frame);
        for (const auto& reply : replies)
            emit q->replySent(reply);
    }
    std::lock_guard lock(mutex);
    // Closing the master hangs up the other side: it sees the port gone.
    pty.reset();
    portPath.clear();
    removeLink();
    // Replies not yet due are dropped, together with a restart waiting on them, so the next
    // start() begins with an empty queue. The register state is left as it is.
    outputs.clear();
    splitter.reset();
    garbledUntil.reset();
    flooding = false;
}

// Needs the mutex. A file that is no longer a symlink has been put there by someone else and
// stays; the path is forgotten either way.
void SimulatedModule::Impl::removeLink()
{
    if (linkPath.isEmpty())
        return;
    const QFileInfo info(linkPath);
    if (info.isSymLink())
        QFile::remove(linkPath);
    linkPath.clear();
}

SimulatedModule::SimulatedModule(std::uint64_t seed, QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>(seed))
{
}

// The thread uses m_impl, so it has to end before the members go; destroying a std::thread that is
// still joinable would also terminate the program.
SimulatedModule::~SimulatedModule()
{
    stop();
}

bool SimulatedModule::start(QString* error)
{
    std::lock_guard running(m_impl->lifecycle);
    std::lock_guard lock(m_impl->mutex);
    // The thread is tested as well as the pty: after its loop has ended the pty is gone, but the
    // thread stays joinable until stop() joins it.
    if (m_impl->pty || m_impl->thread.joinable()) {
        if (error)
            *error = QStringLiteral("the simulated module is already running");
        return false;
    }
    const auto& config = m_impl->state.activeConfig();
    std::string reason;
    // The pty starts with the module's own rate and stop bits; only stop code 2 asks for two.
    m_impl->pty = sim::Pty::open({m_impl->state.activeRate(), config.stopCode == 2}, reason);
    if (!m_impl->pty) {
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    m_impl->portPath = QString::fromStdString(m_impl->pty->slavePath());
    // Cleared before the thread exists, otherwise a flag left by an earlier stop() would end the
    // new loop at once. The thread then waits for the mutex until start() returns.
    m_impl->stopRequested = false;
    m_impl->thread = std::thread([this] { m_impl->run(this); });
    return true;
}

void SimulatedModule::stop()
{
    std::lock_guard running(m_impl->lifecycle);
    // Set before the wake, so the woken thread finds it. The mutex is released again before
    // join(), because run() needs it to clean up.
    m_impl->stopRequested = true;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->pty)
            m_impl->pty->wake();
    }
    // A thread cannot join itself, so a call made on the module's own thread only asks the loop to
    // end.
    if (m_impl->thread.joinable() && m_impl->thread.get_id() != std::this_thread::get_id())
        m_impl->thread.join();
}

bool SimulatedModule::isRunning() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->pty != nullptr;
}

QString SimulatedModule::portPath() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->portPath;
}

bool SimulatedModule::link(const QString& path, QString* error)
{
    std::lock_guard lock(m_impl->mutex);
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_impl->pty)
        return fail(QStringLiteral("the simulated module is not running"));
    const QFileInfo info(path);
    // Asked before exists(), which follows a symlink and says false for one whose target is gone;
    // such a link has to be removed before a new one can be made.
    if (info.isSymLink()) {
        if (!QFile::remove(path))
            return fail(QStringLiteral("cannot replace the link %1").arg(path));
    } else if (info.exists()) {
        return fail(QStringLiteral("%1 exists and is not a link").arg(path));
    }
    if (!QFile::link(m_impl->portPath, path))
        return fail(QStringLiteral("cannot make the link %1").arg(path));
    // The earlier link goes only once the new one stands. With the same path this would delete the
    // link just made.
    if (m_impl->linkPath != path)
        m_impl->removeLink();
    m_impl->linkPath = path;
    return true;
}

QString SimulatedModule::linkPath() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->linkPath;
}

SimulatedModule::LineConfig SimulatedModule::activeConfig() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state.activeConfig();
}

SimulatedModule::LineConfig SimulatedModule::storedConfig() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state.storedConfig();
}

bool SimulatedModule::setConfig(const LineConfig& config)
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state.setConfig(config);
}

void SimulatedModule::restart()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->state.restart();
}

std::int32_t SimulatedModule::lineRate() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state.activeRate();
}

std::optional<std::uint16_t> SimulatedModule::readRegister(std::uint16_t address) const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state.readRegister(address, Clock::now());
}

// The state's result tests true when the write is refused, hence the negation.
bool SimulatedModule::writeRegister(std::uint16_t address, std::uint16_t value)
{
    std::lock_guard lock(m_impl->mutex);
    return !m_impl->state.writeRegister(address, value);
}

// A channel outside the range gives 0, which cannot be told from a reading of 0.0 degrees.
std::int16_t SimulatedModule::temperature(int channel) const
{
    std::lock_guard lock(m_impl->mutex);
    return validChannel(channel) ? m_impl->state.reportedTemperature(channel - 1, Clock::now()) : 0;
}

std::int16_t SimulatedModule::rawTemperature(int channel) const
{
    std::lock_guard lock(m_impl->mutex);
    return validChannel(channel) ? m_impl->state.rawTemperature(channel - 1, Clock::now()) : 0;
}

void SimulatedModule::setRawTemperature(int channel, std::int16_t tenths)
{
    std::lock_guard lock(m_impl->mutex);
    if (validChannel(channel))
        m_impl->state.setRawTemperature(channel - 1, tenths);
}

bool SimulatedModule::channelOpen(int channel) const
{
    std::lock_guard lock(m_impl->mutex);
    return validChannel(channel) && m_impl->state.channelOpen(channel - 1);
}

void SimulatedModule::setChannelOpen(int channel, bool open)
{
    std::lock_guard lock(m_impl->mutex);
    if (validChannel(channel))
        m_impl->state.setChannelOpen(channel - 1, open);
}

std::int16_t SimulatedModule::offset(int channel) const
{
    std::lock_guard lock(m_impl->mutex);
    return validChannel(channel) ? m_impl->state.offset(channel - 1) : 0;
}

void SimulatedModule::setOffset(int channel, std::int16_t tenths)
{
    std::lock_guard lock(m_impl->mutex);
    if (validChannel(channel))
        m_impl->state.setOffset(channel - 1, tenths);
}

std::uint16_t SimulatedModule::thermocoupleType(int channel) const
{
    std::lock_guard lock(m_impl->mutex);
    return validChannel(channel) ? m_impl->state.thermocoupleType(channel - 1) : 0;
}

// The state is not asked about a channel outside the range; the result is then false, as for a
// refused code.
bool SimulatedModule::setThermocoupleType(int channel, std::uint16_t code)
{
    std::lock_guard lock(m_impl->mutex);
    return validChannel(channel) && m_impl->state.setThermocoupleType(channel - 1, code);
}

std::int16_t SimulatedModule::moduleTemperature() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state.moduleTemperature(Clock::now());
}

void SimulatedModule::setModuleTemperature(std::int16_t tenths)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->state.setModuleTemperature(tenths);
}

std::uint16_t SimulatedModule::randomId() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state.randomId();
}

void SimulatedModule::setRandomId(std::uint16_t id)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->state.setRandomId(id);
}

void SimulatedModule::setDriftInterval(std::chrono::milliseconds interval)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->state.setDriftInterval(interval, Clock::now());
}

// Negative values become 0, so a reply is never due before its request. Replies already queued
// keep their times.
void SimulatedModule::setTurnaround(std::chrono::milliseconds turnaround)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->turnaround = std::max(turnaround, 0ms);
}

void SimulatedModule::setWireTiming(bool on)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->wireTiming = on;
}

void SimulatedModule::setMisbehaviour(const Misbehaviour& misbehaviour)
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->misbehaviour = misbehaviour;
        // Negative delays become 0; a negative gap could put the second half of a reply before the
        // first and break the order of the queue.
        m_impl->misbehaviour.lateBy = std::max(misbehaviour.lateBy, 0ms);
        m_impl->misbehaviour.splitGap = std::max(misbehaviour.splitGap, 0ms);
        if (m_impl->pty)
            m_impl->pty->wake(); // a flood starts now, not at the next request
    }
}

SimulatedModule::Misbehaviour SimulatedModule::misbehaviour() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->misbehaviour;
}

// The list is copied under the mutex; Qt shares the data until one side changes it, so the
// caller's copy does not follow later frames.
QList<QByteArray> SimulatedModule::receivedFrames() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->received;
}

QList<QByteArray> SimulatedModule::sentReplies() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->sent;
}

// waitForFrames() compares with the size of this list, so its count starts again from here.
void SimulatedModule::clearReceivedFrames()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->received.clear();
    m_impl->sent.clear();
}

std::optional<SimulatedModule::PeerLine> SimulatedModule::peerLine() const
{
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->pty)
        return std::nullopt;
    return m_impl->pty->line();
}

// Returns at once when enough frames are already kept. The mutex is released during the wait so
// that handleFrame() can add to the list. As that holds at most 10,000 entries, a larger count
// runs into the time-out.
bool SimulatedModule::waitForFrames(qsizetype count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_impl->mutex);
    return m_impl->framesArrived.wait_for(lock, timeout,
                                          [&] { return m_impl->received.size() >= count; });
}

} // namespace vx16t
