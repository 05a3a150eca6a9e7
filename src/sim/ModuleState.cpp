/*
 * Simulates the module's registers and answers request frames from them. handleFrame() filters by
 * CRC and station, then passes the frame to the handler for its function, which checks the whole
 * request before it reads or stores a value. Line settings exist twice: writes go to m_stored,
 * while m_active decides which station is answered and under which address, until a restart copies
 * one to the other. A handler only flags that restart, and the caller applies it after sending the
 * reply. Temperatures drift on demand: a read first catches up on the steps due since the last
 * one.
 */
#include "sim/ModuleState.h"

#include <algorithm>
#include <limits>

namespace vx16t::sim {

namespace {

// Plausible room and process temperatures, tenths of a degree: 20.0 to 30.0 °C for the channels,
// 25.0 to 35.0 °C inside the module's housing.
constexpr int kChannelLow = 200;
constexpr int kChannelHigh = 300;
constexpr int kModuleLow = 250;
constexpr int kModuleHigh = 350;
// The last address of the block, itself included.
constexpr std::uint16_t kProbeLast = reg::kProbeFirst + reg::kProbeCount - 1;
// Modbus limits for one request: 125 registers read, 123 written.
constexpr int kMaxReadCount = 125;
constexpr int kMaxWriteCount = 123;

bool inBlock(std::uint16_t address, std::uint16_t first)
{
    return address >= first && address < first + reg::kChannels;
}

// High byte first, as Modbus sends registers: 0x01 0x2C is 300. The caller makes sure that at + 1
// lies inside the frame.
std::uint16_t word(ByteView frame, std::size_t at)
{
    return static_cast<std::uint16_t>(frame[at] << 8 | frame[at + 1]);
}

// The counterpart of word(). A negative temperature arrives here as two's complement, so -5 goes
// out as 0xFF 0xFB.
void appendWord(Bytes& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// At 299 a step of +2 would pass 300, so the value goes to 297 instead. The final clamp matters
// for a value set from outside beyond the range: 500 lands on 300 at its next step.
std::int16_t stepWithin(std::int16_t value, int step, int low, int high)
{
    int next = value + step;
    if (next < low || next > high)
        next = value - step; // turn back at the edge of the plausible range
    return static_cast<std::int16_t>(std::clamp(next, low, high));
}

} // namespace

// The state advances by a fixed odd constant, and the mixing works on a copy. The same seed
// therefore gives the same sequence, and each extra call shifts what later callers draw.
std::uint64_t SeededRandom::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// low must not be above high. From -2 to 2 the span is 5, and the remainder 0..4 is added to low.
int SeededRandom::between(int low, int high)
{
    const auto span = static_cast<std::uint64_t>(high - low + 1);
    return low + static_cast<int>(next() % span);
}

// The starting values lie well inside the drift ranges. The order of the draws is part of what a
// seed means: moving one changes the values every later draw gives.
ModuleState::ModuleState(std::uint64_t seed, Clock::time_point now)
    : m_random(seed), m_lastDrift(now)
{
    for (auto& raw : m_raw)
        raw = static_cast<std::int16_t>(m_random.between(220, 280));
    m_moduleTemp = static_cast<std::int16_t>(m_random.between(280, 320));
    m_randomId = static_cast<std::uint16_t>(m_random.next() & 0xFFFF);
}

// The one place that says which registers can be read or written; an address that is not listed is
// neither. The restart register is write-only, so a block read that touches it is refused.
ModuleState::Access ModuleState::accessOf(std::uint16_t address)
{
    if (address <= kProbeLast || address == reg::kModuleTemp || address == reg::kRandomId ||
        inBlock(address, reg::kTempFirst))
        return {true, false};
    if (address == reg::kStation || address == reg::kBaudCode || address == reg::kStopCode ||
        address == reg::kParityCode || inBlock(address, reg::kOffsetFirst) ||
        inBlock(address, reg::kTypeFirst))
        return {true, true};
    if (address == reg::kRestart)
        return {false, true};
    return {};
}

// Expects an address that accessOf() calls writable, as anything unknown falls through to true.
// Codes are checked against the length of their list only, so a baud code without a rate passes
// here and is dealt with in restart().
bool ModuleState::valueAllowed(std::uint16_t address, std::uint16_t value)
{
    switch (address) {
    case reg::kStation:
        return value >= 1 && value <= kHighestStation;
    case reg::kBaudCode:
        return value < kBaudCodeEntries.size();
    case reg::kStopCode:
        return value < kStopCodeEntries.size();
    case reg::kParityCode:
        return value < kParityCodeEntries.size();
    case reg::kRestart:
        return value == kRestartCode;
    default:
        break;
    }
    if (inBlock(address, reg::kTypeFirst))
        return value < kTypeEntries.size();
    return true; // offsets: any signed 16-bit value
}

// Not const, because reading a temperature can advance the drift and draw noise. Line settings
// come from m_stored, so a new station number can be read back before the module answers to it.
std::optional<std::uint16_t> ModuleState::readStored(std::uint16_t address, Clock::time_point now)
{
    if (!accessOf(address).readable)
        return std::nullopt;
    switch (address) {
    case reg::kModuleTemp:
        return static_cast<std::uint16_t>(moduleTemperature(now));
    case reg::kStation:
        return m_stored.station;
    case reg::kBaudCode:
        return static_cast<std::uint16_t>(m_stored.baudCode);
    case reg::kRandomId:
        return m_randomId;
    case reg::kStopCode:
        return static_cast<std::uint16_t>(m_stored.stopCode);
    case reg::kParityCode:
        return static_cast<std::uint16_t>(m_stored.parityCode);
    default:
        break;
    }
    if (inBlock(address, reg::kTempFirst))
        return static_cast<std::uint16_t>(reportedTemperature(address - reg::kTempFirst, now));
    if (inBlock(address, reg::kOffsetFirst))
        return static_cast<std::uint16_t>(m_offset[address - reg::kOffsetFirst]);
    if (inBlock(address, reg::kTypeFirst))
        return m_type[address - reg::kTypeFirst];
    return 0; // the probe's registers
}

// The callers have already checked address and value, so the casts here lose nothing.
void ModuleState::store(std::uint16_t address, std::uint16_t value)
{
    // Returns without an error, so the handlers still send their normal acknowledgement.
    if (m_forgetsWrites)
        return;
    switch (address) {
    case reg::kStation:
        m_stored.station = static_cast<std::uint8_t>(value);
        return;
    case reg::kBaudCode:
        m_stored.baudCode = value;
        return;
    case reg::kStopCode:
        m_stored.stopCode = value;
        return;
    case reg::kParityCode:
        m_stored.parityCode = value;
        return;
    default:
        break;
    }
    if (inBlock(address, reg::kOffsetFirst))
        m_offset[address - reg::kOffsetFirst] = static_cast<std::int16_t>(value);
    else if (inBlock(address, reg::kTypeFirst))
        m_type[address - reg::kTypeFirst] = value;
}

std::optional<std::uint16_t> ModuleState::readRegister(std::uint16_t address, Clock::time_point now)
{
    return readStored(address, now);
}

std::optional<ModbusException> ModuleState::writeRegister(std::uint16_t address,
                                                          std::uint16_t value)
{
    if (!accessOf(address).writable)
        return ModbusException::IllegalDataAddress;
    if (!valueAllowed(address, value))
        return ModbusException::IllegalDataValue;
    // There is no reply to send first here, so the restart need not be deferred as in the frame
    // handlers.
    if (address == reg::kRestart)
        restart();
    else
        store(address, value);
    return std::nullopt;
}

// The length check comes first: it covers the CRC, frame[0] and the function byte that
// handleFrame() reads next.
bool ModuleState::addressedHere(ByteView frame) const
{
    return m_connected && frame.size() >= 4 && CheckCRC(frame, FrameCount(frame)) &&
           (frame[0] == m_active.station || frame[0] == 0);
}

ModuleState::Answer ModuleState::handleFrame(ByteView frame, Clock::time_point now)
{
    if (!addressedHere(frame))
        return {};
    switch (frame[1]) {
    case kFunctionReadHolding:
        return readHolding(frame, now);
    case kFunctionWriteSingle:
        return writeSingle(frame);
    case kFunctionWriteMultiple:
        return writeMultiple(frame);
    default:
        return {exceptionReply(frame[1], ModbusException::IllegalFunction)};
    }
}

ModuleState::Answer ModuleState::readHolding(ByteView frame, Clock::time_point now)
{
    if (frame.size() != 8)
        return {exceptionReply(kFunctionReadHolding, ModbusException::IllegalDataValue)};
    const int first = word(frame, 2);
    const int count = word(frame, 4);
    if (count < 1 || count > kMaxReadCount)
        return {exceptionReply(kFunctionReadHolding, ModbusException::IllegalDataValue)};
    // Reckoned in int, so it cannot wrap: first 65535 with count 2 gives 65536 and is refused.
    if (first + count - 1 > std::numeric_limits<std::uint16_t>::max())
        return {exceptionReply(kFunctionReadHolding, ModbusException::IllegalDataAddress)};
    // Checking the whole block first means no partial reply is built, and it is what allows the
    // unchecked dereference below.
    for (int address = first; address < first + count; ++address)
        if (!accessOf(static_cast<std::uint16_t>(address)).readable)
            return {exceptionReply(kFunctionReadHolding, ModbusException::IllegalDataAddress)};
    // At most 125 registers, so the byte count is at most 250 and fits its one byte.
    Bytes reply{m_active.station, kFunctionReadHolding, static_cast<std::uint8_t>(2 * count)};
    for (int address = first; address < first + count; ++address)
        appendWord(reply, *readStored(static_cast<std::uint16_t>(address), now));
    return {WithCrc(std::move(reply))};
}

ModuleState::Answer ModuleState::writeSingle(ByteView frame)
{
    if (frame.size() != 8)
        return {exceptionReply(kFunctionWriteSingle, ModbusException::IllegalDataValue)};
    const std::uint16_t address = word(frame, 2);
    const std::uint16_t value = word(frame, 4);
    if (!accessOf(address).writable)
        return {exceptionReply(kFunctionWriteSingle, ModbusException::IllegalDataAddress)};
    if (!valueAllowed(address, value))
        return {exceptionReply(kFunctionWriteSingle, ModbusException::IllegalDataValue)};
    Answer answer;
    // Restarting here would change m_active before the reply is built, and the reply would then
    // carry the new station. With 5 stored over 1, the answer still comes from 1.
    if (address == reg::kRestart)
        answer.restart = true;
    else
        store(address, value);
    const bool lineSetting = address == reg::kStation || address == reg::kBaudCode ||
                             address == reg::kStopCode || address == reg::kParityCode;
    if (m_settingsAtOnce && lineSetting)
        answer.restart = true; // in effect once the reply is out, like a restart
    // The reply echoes the request, under the station address in effect.
    answer.reply = WithCrc(
        Bytes{m_active.station, kFunctionWriteSingle, frame[2], frame[3], frame[4], frame[5]});
    return answer;
}

ModuleState::Answer ModuleState::writeMultiple(ByteView frame)
{
    // A frame too short for its header leaves count at 0, which the next check refuses before any
    // byte beyond the end is read.
    const int first = frame.size() >= 7 ? word(frame, 2) : 0;
    const int count = frame.size() >= 7 ? word(frame, 4) : 0;
    const std::size_t byteCount = frame.size() >= 7 ? frame[6] : 0;
    // Count, byte count and frame length must agree: two registers need a byte count of 4 and a
    // frame of 13 bytes.
    if (count < 1 || count > kMaxWriteCount || byteCount != static_cast<std::size_t>(2 * count) ||
        frame.size() != 9 + byteCount)
        return {exceptionReply(kFunctionWriteMultiple, ModbusException::IllegalDataValue)};
    if (first + count - 1 > std::numeric_limits<std::uint16_t>::max())
        return {exceptionReply(kFunctionWriteMultiple, ModbusException::IllegalDataAddress)};
    // Addresses are checked for the whole block before values, so a bad address decides the
    // exception even when an earlier value is bad too.
    for (int i = 0; i < count; ++i)
        if (!accessOf(static_cast<std::uint16_t>(first + i)).writable)
            return {exceptionReply(kFunctionWriteMultiple, ModbusException::IllegalDataAddress)};
    // All values are checked before any is stored: a refused block changes nothing.
    for (int i = 0; i < count; ++i)
        if (!valueAllowed(static_cast<std::uint16_t>(first + i),
                          word(frame, 7 + 2 * static_cast<std::size_t>(i))))
            return {exceptionReply(kFunctionWriteMultiple, ModbusException::IllegalDataValue)};
    Answer answer;
    for (int i = 0; i < count; ++i) {
        const auto address = static_cast<std::uint16_t>(first + i);
        // Only flagged, so the rest of the block is stored before the restart takes effect,
        // wherever the restart register stands in it.
        if (address == reg::kRestart)
            answer.restart = true;
        else
            store(address, word(frame, 7 + 2 * static_cast<std::size_t>(i)));
    }
    // The acknowledgement repeats just the first address and the register count, not the values.
    answer.reply = WithCrc(
        Bytes{m_active.station, kFunctionWriteMultiple, frame[2], frame[3], frame[4], frame[5]});
    return answer;
}

// Carries the station in effect, also when the request was sent to station 0.
Bytes ModuleState::exceptionReply(std::uint8_t function, ModbusException code) const
{
    return WithCrc(
        Bytes{m_active.station, ExceptionFunction(function), static_cast<std::uint8_t>(code)});
}

void ModuleState::advanceDrift(Clock::time_point now)
{
    // While drift is stopped, m_lastDrift moves along with now, so the pause is not made up for
    // later. A time not after m_lastDrift takes no step.
    if (m_driftInterval.count() <= 0 || now <= m_lastDrift) {
        if (m_driftInterval.count() <= 0)
            m_lastDrift = now;
        return;
    }
    // Whole steps only: 2.5 s at an interval of 1 s gives 2.
    auto steps = (now - m_lastDrift) / m_driftInterval;
    // A module left alone for very long need not replay every step.
    constexpr decltype(steps) kMaxSteps = 10'000;
    if (steps > kMaxSteps) {
        steps = kMaxSteps;
        // Jumps to now, or the steps cut off would come due again at the next call.
        m_lastDrift = now;
    } else {
        // Moves on by the steps taken, not to now, so the half second left over in that example
        // counts towards the next step.
        m_lastDrift += steps * m_driftInterval;
    }
    for (decltype(steps) s = 0; s < steps; ++s) {
        for (auto& raw : m_raw)
            raw = stepWithin(raw, m_random.between(-2, 2), kChannelLow, kChannelHigh);
        m_moduleTemp = stepWithin(m_moduleTemp, m_random.between(-1, 1), kModuleLow, kModuleHigh);
    }
}

void ModuleState::setDriftInterval(std::chrono::milliseconds interval, Clock::time_point now)
{
    // Steps due so far are taken at the old interval; only then does the new one start, counted
    // from now.
    advanceDrift(now);
    m_driftInterval = interval;
    m_lastDrift = now;
}

std::int16_t ModuleState::rawTemperature(int channel, Clock::time_point now)
{
    advanceDrift(now);
    return m_raw.at(static_cast<std::size_t>(channel));
}

void ModuleState::setRawTemperature(int channel, std::int16_t tenths)
{
    m_raw.at(static_cast<std::size_t>(channel)) = tenths;
}

std::int16_t ModuleState::reportedTemperature(int channel, Clock::time_point now)
{
    const auto index = static_cast<std::size_t>(channel);
    // An open channel returns before any drift or noise is drawn. The at() also checks the index
    // for the plain [] accesses below.
    if (m_open.at(index))
        return kNoReading;
    const int noise = m_noise[index] > 0 ? m_random.between(-m_noise[index], m_noise[index]) : 0;
    // Added as int and then clamped, so a large offset stops at the 16-bit limit and does not
    // wrap: raw 250, offset -5 and noise 2 give 247.
    const int value = rawTemperature(channel, now) + m_offset[index] + noise;
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

bool ModuleState::setThermocoupleType(int channel, std::uint16_t code)
{
    if (code >= kTypeEntries.size())
        return false;
    m_type.at(static_cast<std::size_t>(channel)) = code;
    return true;
}

std::int16_t ModuleState::moduleTemperature(Clock::time_point now)
{
    advanceDrift(now);
    return m_moduleTemp;
}

bool ModuleState::setConfig(const LineConfig& config)
{
    // The range of the baud code is tested before it is used as an index. Nothing is assigned
    // until every field has passed, so a refused configuration leaves both copies as they were.
    if (config.station < 1 || config.station > kHighestStation || config.baudCode < 0 ||
        config.baudCode >= static_cast<int>(kBaudCodeEntries.size()) ||
        kBaudCodeEntries[static_cast<std::size_t>(config.baudCode)].rate <= 0 ||
        config.stopCode < 0 || config.stopCode >= static_cast<int>(kStopCodeEntries.size()) ||
        config.parityCode < 0 || config.parityCode >= static_cast<int>(kParityCodeEntries.size()))
        return false;
    m_stored = config;
    m_active = config;
    return true;
}

void ModuleState::restart()
{
    // Saved before the copy overwrites it. m_stored keeps the code without a rate, so reads go on
    // showing what was written.
    const int keepBaud = m_active.baudCode;
    m_active = m_stored;
    if (kBaudCodeEntries[static_cast<std::size_t>(m_stored.baudCode)].rate <= 0)
        m_active.baudCode = keepBaud;
}

// The index needs no check: m_active.baudCode comes from the default, setConfig() or restart(),
// which all keep to listed codes.
std::int32_t ModuleState::activeRate() const
{
    return kBaudCodeEntries[static_cast<std::size_t>(m_active.baudCode)].rate;
}

std::chrono::microseconds characterTime(std::int32_t rate, int stopCode, int parityCode)
{
    // Also keeps the division below from dividing by zero.
    if (rate <= 0)
        return std::chrono::microseconds{0};
    // Counted in half bits so that 1.5 stop bits stay whole: the framing with one stop bit, and
    // half a bit more for 1.5, a whole one more for 2.
    const int halfBits = 2 * BitsPerCharacter(parityCode != 0, false) + std::clamp(stopCode, 0, 2);
    // Adding rate, half of the divisor, rounds to the nearest: at 9600 with 20 half bits, 20009600
    // / 19200 gives 1042. The 64-bit product leaves ample room before the division.
    return std::chrono::microseconds{(static_cast<std::int64_t>(halfBits) * 1'000'000 + rate) /
                                     (2 * rate)};
}

} // namespace vx16t::sim
