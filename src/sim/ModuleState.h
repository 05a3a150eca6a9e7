#pragma once
// What the simulated VX16-T holds and how it answers one request frame. No thread, no I/O and no
// clock of its own: the caller passes the time, so drift and replies can be tested exactly.

#include "protocol/frame.h"
#include "protocol/modbus.h"
#include "protocol/registers.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace vx16t::sim {

using Clock = std::chrono::steady_clock;

// The station and line codes of the module: register values, codes of the module's own lists.
struct LineConfig {
    std::uint8_t station = 1;
    int baudCode = kBaudCode9600;
    int stopCode = 0;   // 0 "1.0", 1 "1.5", 2 "2.0"
    int parityCode = 0; // 0 "NONE", 1 "ODD", 2 "EVEN"

    friend bool operator==(const LineConfig&, const LineConfig&) = default;
};

// The small deterministic generator behind drift, identifiers and noise (splitmix64).
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // A whole number from low to high, both included.
    int between(int low, int high);

private:
    std::uint64_t m_state;
};

class ModuleState {
public:
    struct Answer {
        Bytes reply;          // empty: no reply (bad CRC, another station)
        bool restart = false; // apply the stored line settings once the reply has been sent
    };

    explicit ModuleState(std::uint64_t seed, Clock::time_point now);

    // The answer to one complete frame as cut from the line. A frame with a bad CRC or for a
    // station other than the module's own (in effect) or 0 gets no reply.
    Answer handleFrame(ByteView frame, Clock::time_point now);
    // True for a frame the module would answer: CRC right, its own station (in effect) or 0.
    bool addressedHere(ByteView frame) const;

    // A register as function 03 reads it; std::nullopt for one that cannot be read.
    std::optional<std::uint16_t> readRegister(std::uint16_t address, Clock::time_point now);
    // Stores a value as function 06 would, but a restart code restarts at once. Gives the
    // exception a request would get, std::nullopt when stored.
    std::optional<ModbusException> writeRegister(std::uint16_t address, std::uint16_t value);

    // Channels are 0..7 (CH1 is 0). Temperatures and offsets in tenths of a degree Celsius.
    std::int16_t rawTemperature(int channel, Clock::time_point now);
    void setRawTemperature(int channel, std::int16_t tenths);
    // The value register 0x0028 + channel reports: raw + offset, or kNoReading when open.
    std::int16_t reportedTemperature(int channel, Clock::time_point now);
    // Each reading of the channel lies within +-tenths of its temperature, at random (0: none).
    void setNoise(int channel, int tenths)
    {
        m_noise.at(static_cast<std::size_t>(channel)) = tenths;
    }
    bool channelOpen(int channel) const { return m_open.at(static_cast<std::size_t>(channel)); }
    void setChannelOpen(int channel, bool open)
    {
        m_open.at(static_cast<std::size_t>(channel)) = open;
    }
    std::int16_t offset(int channel) const
    {
        return m_offset.at(static_cast<std::size_t>(channel));
    }
    void setOffset(int channel, std::int16_t tenths)
    {
        m_offset.at(static_cast<std::size_t>(channel)) = tenths;
    }
    std::uint16_t thermocoupleType(int channel) const
    {
        return m_type.at(static_cast<std::size_t>(channel));
    }
    bool setThermocoupleType(int channel, std::uint16_t code);
    std::int16_t moduleTemperature(Clock::time_point now);
    void setModuleTemperature(std::int16_t tenths) { m_moduleTemp = tenths; }
    std::uint16_t randomId() const { return m_randomId; }
    void setRandomId(std::uint16_t id) { m_randomId = id; }

    // Temperatures take one small random step per interval; zero stops them where they are.
    void setDriftInterval(std::chrono::milliseconds interval, Clock::time_point now);
    std::chrono::milliseconds driftInterval() const { return m_driftInterval; }

    // What the registers hold (shown by reads at once) and what is in effect on the line (from
    // the last restart). Writes by Modbus change only the stored settings.
    const LineConfig& storedConfig() const { return m_stored; }
    const LineConfig& activeConfig() const { return m_active; }
    // Sets both, as if the module had been configured and restarted; false when a value is not
    // one the module can run with (station 1..247, a baud code with a rate, stop and parity 0..2).
    bool setConfig(const LineConfig& config);
    // Brings the stored settings into effect. A stored baud code without a rate ("不支持") keeps
    // the rate in effect.
    void restart();
    // A module whose station and line settings take effect as soon as the reply to their write
    // has gone out, with no restart; off by default (they wait for the restart).
    void setSettingsAtOnce(bool atOnce) { m_settingsAtOnce = atOnce; }
    bool settingsAtOnce() const { return m_settingsAtOnce; }
    // A faulty module that acknowledges every write but keeps none of it (the restart still
    // restarts); off by default.
    void setForgetsWrites(bool forgets) { m_forgetsWrites = forgets; }
    // A module not connected to the line hears nothing and says nothing; connected by default.
    void setConnected(bool connected) { m_connected = connected; }

    // The line rate in bits per second that the settings in effect give.
    std::int32_t activeRate() const;

private:
    struct Access {
        bool readable = false;
        bool writable = false;
    };
    static Access accessOf(std::uint16_t address);
    static bool valueAllowed(std::uint16_t address, std::uint16_t value);
    std::optional<std::uint16_t> readStored(std::uint16_t address, Clock::time_point now);
    void store(std::uint16_t address, std::uint16_t value);
    Answer readHolding(ByteView frame, Clock::time_point now);
    Answer writeSingle(ByteView frame);
    Answer writeMultiple(ByteView frame);
    Bytes exceptionReply(std::uint8_t function, ModbusException code) const;
    void advanceDrift(Clock::time_point now);

    SeededRandom m_random;
    std::array<std::int16_t, reg::kChannels> m_raw{};
    std::array<bool, reg::kChannels> m_open{};
    std::array<int, reg::kChannels> m_noise{};
    std::array<std::int16_t, reg::kChannels> m_offset{};
    std::array<std::uint16_t, reg::kChannels> m_type{};
    std::int16_t m_moduleTemp = 0;
    std::uint16_t m_randomId = 0;
    LineConfig m_stored;
    LineConfig m_active;
    std::chrono::milliseconds m_driftInterval{1000};
    bool m_settingsAtOnce = false;
    bool m_forgetsWrites = false;
    bool m_connected = true;
    Clock::time_point m_lastDrift;
};

// The time one character really takes at the rate and codes, rounded to the nearest microsecond:
// BitsPerCharacter (modbus.h) of the framing, with 1.5 stop bits counted too, where Modbus's own
// CharacterTime reckons 11 bits whatever the framing. It times the bytes on the simulated wire.
// 9600 8N1: 10 bits, 1.042 ms; 9600 8N1.5: 10.5 bits, 1.094 ms.
std::chrono::microseconds characterTime(std::int32_t rate, int stopCode, int parityCode);

} // namespace vx16t::sim
