#pragma once
// vx16t::SimulatedLine: simulated VX16-T modules on one pseudo-terminal, as on one RS-485 line,
// for tests, demos and benchmarks. vx16t::SimulatedModule (SimulatedModule.h) is a line with one.
//
// start() makes a pseudo-terminal and runs the line on a thread of its own, so a caller that
// blocks its own thread does not stall it; portPath() names the slave device to open like a
// serial port (link() also puts a symlink to it at a path of your choice). Each module answers
// Modbus RTU functions 03, 06 and 16 for its register map (registers.h) at its own station
// address and at station 0, always under its own station address:
//   - frames are cut by the length each function implies; bytes left incomplete by a silence of
//     InterFrameSilence (at least 10 ms) are dropped, which resynchronises after garbage;
//   - a bad CRC or another station: no answer; unknown function: exception 01; a register outside
//     the map, a block running past it or a write to a read-only register: 02; a bad quantity or
//     byte count, a code outside its list, a wrong restart code, station outside 1..247: 03;
//   - registers 0x0000..0x0004 (the port scan's probe) read as 0.
// A module hears the line only while the other side has set it to the module's rate and stop
// bits (1.5 stop bits accept either); a pty keeps no parity, so parity is not checked. A reply is
// written after the turnaround (2 ms unless set), as a peer on a pseudo-terminal answers; with
// setWireTiming(true) only when its last byte would have arrived on a real line: request and
// reply wire time (10 to 12 bits a character, characterTime()) added.
// Station address, baud, stop-bit and parity codes written by Modbus are stored at once (reads
// show them) and take effect at the restart (kRestartCode to 0x0025), after its reply has gone
// out at the old settings (or, for a module set to take them at once, after the reply to their
// write). A stored baud code without a rate ("不支持") keeps the rate in effect.
//
// Several modules: each has registers of its own (station, random identifier, temperatures, line
// settings), seeded apart. A request is carried out by every module it addresses (its station,
// or station 0 for all) and answered by each; when more than one answers they talk at once and
// the line carries what Collision.h describes: garbled bytes whose CRC fails, also for two
// modules at one station. Misbehaviour and reply timing belong to the line: they hold for all.
//
// Over TCP on 127.0.0.1 (listenModbusTcp, listenRtuOverTcp) the same modules answer, as through a
// gateway or a serial device server on the line, but whatever their line settings: TCP has no
// rate. Replies come when they would over the line. Modbus TCP is described in ModbusTcp.h; the
// misbehaviours that concern bytes on the line (bad CRC, noise, another station) reach it as a
// reply the gateway cannot use (exception 0x0B); late, split (late by its gap), silent and
// exception reach it as they are; the flood and the noise at another rate stay on the pty.
//
// Every member function is thread-safe. Signals are emitted on the line's threads (the pty's and
// each TCP server's): connect with a context object in your own thread to get them queued there
// (a QSignalSpy straight on the line is filled from another thread and races with its wait()).
// Do not call stop() or the destructor from a slot that runs on one of the line's threads.

#include "sim/ModuleState.h"
#include "sim/PtyMaster.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vx16t {

class SimulatedLine : public QObject {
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
        bool flood = false;                    // random 80..FF bytes without a gap, line rate
        std::uint8_t exceptionCode = 0;        // above 0: every answer is this exception
        std::optional<std::uint8_t> replyStation; // replies name this station instead
    };

    // One module of the line, by its place in the list; a handle that stays valid while the line
    // lives. Its functions are thread-safe like the line's. An index at or beyond moduleCount()
    // throws std::out_of_range on use.
    class Module {
    public:
        Module(SimulatedLine* line, std::size_t index) : m_line(line), m_index(index) {}

        // Line settings: those in effect (since the last restart) and those stored in the
        // registers. setConfig() sets both, as a module configured and restarted; false for
        // values the module cannot run with.
        LineConfig activeConfig() const;
        LineConfig storedConfig() const;
        bool setConfig(const LineConfig& config);
        void restart(); // brings the stored settings into effect now
        // Station and line settings written by Modbus take effect once the reply has gone out,
        // without a restart (off: they wait for the restart).
        void setSettingsAtOnce(bool atOnce);
        // A faulty module: every write is acknowledged, none is kept.
        void setForgetsWrites(bool forgets);
        // Connects the module to the line or takes it off (it keeps its registers); connected
        // unless changed.
        void setConnected(bool connected);
        std::int32_t lineRate() const; // bits per second in effect

        // Registers as Modbus sees them: readRegister() as function 03 (std::nullopt when not
        // readable), writeRegister() as function 06 (false when refused; the restart code
        // restarts).
        std::optional<std::uint16_t> readRegister(std::uint16_t address) const;
        bool writeRegister(std::uint16_t address, std::uint16_t value);

        // Channels are 1..8 (CH1 is 1); others are ignored and read as 0. Tenths of a degree.
        std::int16_t temperature(int channel) const; // raw + offset, or kNoReading if open
        std::int16_t rawTemperature(int channel) const;
        void setRawTemperature(int channel, std::int16_t tenths);
        // Each reading lies within +-tenths of the temperature, at random; 0 for none.
        void setNoise(int channel, int tenths);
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

    private:
        template <typename F> decltype(auto) withState(F&& use) const;

        SimulatedLine* m_line;
        std::size_t m_index;
    };

    // Modules at the given stations, in that order, all at 9600 8N1; an empty list gives one
    // module at station 1, and a station outside 1..247 leaves its module at 1. The seed fixes
    // the first module's temperatures and identifier (as SimulatedModule(seed) has them), the
    // others' follow from it, and the noise.
    explicit SimulatedLine(const std::vector<std::uint8_t>& stations, std::uint64_t seed = 1,
                           QObject* parent = nullptr);
    ~SimulatedLine() override; // stops

    std::size_t moduleCount() const;
    Module module(std::size_t index) { return Module(this, index); }

    // Makes the pseudo-terminal and starts the thread. False, with the reason in error, when the
    // pty cannot be made or the line is already running.
    bool start(QString* error = nullptr);
    // Closes the pty (the other side then sees the port gone), ends the thread, removes the link
    // if it is still ours, and stops the TCP servers. Harmless when not running. The modules keep
    // their registers and the line may be started again.
    void stop();
    bool isRunning() const;

    // The slave device, e.g. /dev/pts/7; empty when not running.
    QString portPath() const;
    // Puts a symlink to the slave at path. Refused (false, the reason in error) when something is
    // there, unless it is a symlink of ours: to this line's device, or a stale one that a line
    // which ended without cleaning up left, pointing at a pty slave that is gone. Needs a running
    // line; the link goes away with stop(), only while it still points at this line's device.
    bool link(const QString& path, QString* error = nullptr);
    QString linkPath() const;

    // Serves Modbus TCP (ModbusTcp.h) or RTU frames over TCP on 127.0.0.1 at port, 0 for a free
    // one; gives the port, or std::nullopt with the reason in error (port taken, already
    // listening). Independent of start(); stop() ends it too.
    std::optional<std::uint16_t> listenModbusTcp(std::uint16_t port, QString* error = nullptr);
    std::optional<std::uint16_t> listenRtuOverTcp(std::uint16_t port, QString* error = nullptr);

    // Timing of replies: the turnaround after a request (to the microsecond, so that it can be
    // the line's 3.5 characters), and whether wire time is added (off unless set; the program
    // vx16t-sim turns it on unless told --no-wire-time).
    void setTurnaround(std::chrono::microseconds turnaround);
    void setWireTiming(bool on);

    void setMisbehaviour(const Misbehaviour& misbehaviour);
    Misbehaviour misbehaviour() const;

    // The line as the other side has set it on the pty; std::nullopt when not running.
    std::optional<PeerLine> peerLine() const;

    // Every request frame cut from the line while some module heard it (also bad CRC, other
    // stations) and every request over TCP as its RTU frame, oldest first; and every reply the
    // line gave as RTU bytes (after misbehaviour and collision, without flood bytes). Each keeps
    // the newest 10,000.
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
