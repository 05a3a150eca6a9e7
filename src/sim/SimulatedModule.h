#pragma once
// vx16t::SimulatedModule: a VX16-T on a pseudo-terminal, for tests, demos and benchmarks.
//
// start() makes a pseudo-terminal and runs the module on a thread of its own, so a caller that
// blocks its own thread does not stall it; portPath() names the slave device to open like a
// serial port (link() also puts a symlink to it at a path of your choice). The module answers
// Modbus RTU functions 03, 06 and 16 for its register map (registers.h) at its own station
// address and at station 0, always under its own station address:
//   - frames are cut by the length each function implies; bytes left incomplete by a silence of
//     3.5 characters (at least 10 ms) are dropped, which resynchronises after garbage;
//   - a bad CRC or another station: no answer; unknown function: exception 01; a register outside
//     the map, a block running past it or a write to a read-only register: 02; a bad quantity or
//     byte count, a code outside its list, a wrong restart code, station outside 1..247: 03;
//   - registers 0x0000..0x0004 (the port scan's probe) read as 0.
// It answers only while the other side has set the line to its rate and stop bits (1.5 stop bits
// accept either); a pty keeps no parity, so parity is not checked. A reply is written when its
// last byte would have arrived on a real line: request and reply wire time (10 to 12 bits a
// character) plus the turnaround (2 ms unless set).
// Station address, baud, stop-bit and parity codes written by Modbus are stored at once (reads
// show them) and take effect at the restart (kRestartCode to 0x0025), after its reply has gone
// out at the old settings. A stored baud code without a rate ("不支持") keeps the rate in effect.
//
// Every member function is thread-safe. Signals are emitted on the module's thread: connect with
// a context object in your own thread to get them queued there (a QSignalSpy straight on the
// module is filled from the module's thread and races with its wait()). Do not call stop() or the
// destructor from a slot that runs on the module's thread.

#include "ModuleState.h"
#include "Pty.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace vx16t {

class SimulatedModule : public QObject {
    Q_OBJECT

public:
    using LineConfig = sim::LineConfig;
    using PeerLine = sim::PtyLine; // rate and stop bits, as the other side set them

    // Ways to misbehave, all off by default; they hold until changed.
    struct Misbehaviour {
        std::chrono::milliseconds lateBy{0};   // every reply this much later
        std::chrono::milliseconds splitGap{0}; // above 0: each reply in two halves this far apart
        bool badCrc = false;                   // replies carry a wrong CRC
        bool silent = false;                   // requests are handled but never answered
        bool noiseReply = false;               // random bytes instead of each reply, as many
        bool noiseAtWrongLine = false;         // random bytes after a request at another rate
        bool flood = false;                    // random bytes without a gap, at the line rate
        std::uint8_t exceptionCode = 0;        // above 0: every answer is this exception
        std::optional<std::uint8_t> replyStation; // replies name this station instead
    };

    // The seed fixes the temperatures' start and drift, the random identifier and the noise.
    explicit SimulatedModule(std::uint64_t seed = 1, QObject* parent = nullptr);
    ~SimulatedModule() override; // stops

    // Makes the pseudo-terminal and starts the thread. False, with the reason in error, when the
    // pty cannot be made or the module is already running.
    bool start(QString* error = nullptr);
    // Closes the pty (the other side then sees the port gone), ends the thread and removes the
    // link. Harmless when not running. The module keeps its registers and may be started again.
    void stop();
    bool isRunning() const;

    // The slave device, e.g. /dev/pts/7; empty when not running.
    QString portPath() const;
    // Puts a symlink to the slave at path, replacing an older symlink there (never a file).
    // Needs a running module; the link goes away with stop().
    bool link(const QString& path, QString* error = nullptr);
    QString linkPath() const;

    // Line settings: those in effect (since the last restart) and those stored in the registers.
    LineConfig activeConfig() const;
    LineConfig storedConfig() const;
    // Sets both, as a module configured and restarted; false for values the module cannot run with.
    bool setConfig(const LineConfig& config);
    void restart();                // brings the stored settings into effect now
    std::int32_t lineRate() const; // bits per second in effect

    // Registers as Modbus sees them: readRegister() as function 03 (std::nullopt when not
    // readable), writeRegister() as function 06 (false when refused; the restart code restarts).
    std::optional<std::uint16_t> readRegister(std::uint16_t address) const;
    bool writeRegister(std::uint16_t address, std::uint16_t value);

    // Channels are 1..8 (CH1 is 1); others are ignored and read as 0. Tenths of a degree Celsius.
    std::int16_t temperature(int channel) const; // as reported: raw + offset, or kNoReading if open
    std::int16_t rawTemperature(int channel) const;
    void setRawTemperature(int channel, std::int16_t tenths);
    bool channelOpen(int channel) const;
    void setChannelOpen(int channel, bool open);
    std::int16_t offset(int channel) const;
    void setOffset(int channel, std::int16_t tenths);
    std::uint16_t thermocoupleType(int channel) const;
    bool setThermocoupleType(int channel, std::uint16_t code); // 0..7
    std::int16_t moduleTemperature() const;
    void setModuleTemperature(std::int16_t tenths);
    std::uint16_t randomId() const;
    void setRandomId(std::uint16_t id);
    // One small step of every temperature per interval (1 s unless set); 0 holds them still.
    void setDriftInterval(std::chrono::milliseconds interval);

    // Timing of replies: the turnaround after a request, and whether wire time is added.
    void setTurnaround(std::chrono::milliseconds turnaround);
    void setWireTiming(bool on);

    void setMisbehaviour(const Misbehaviour& misbehaviour);
    Misbehaviour misbehaviour() const;

    // The line as the other side has set it on the pty; std::nullopt when not running.
    std::optional<PeerLine> peerLine() const;

    // Every frame cut from the line while it was set right (also bad CRC, other stations),
    // oldest first; and every reply written (after misbehaviour, without flood bytes). Each
    // keeps the newest 10,000.
    QList<QByteArray> receivedFrames() const;
    QList<QByteArray> sentReplies() const;
    void clearReceivedFrames(); // also clears sentReplies()
    // Blocks until at least count frames have been received, or the time-out passes.
    bool waitForFrames(qsizetype count, std::chrono::milliseconds timeout) const;

signals:
    void requestReceived(const QByteArray& frame);
    void replySent(const QByteArray& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vx16t
