#pragma once
// What one poll of a module found, and who is told of it: the MQTT side and the metrics, from the
// thread of the line that polled.

#include "protocol/registers.h"

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <span>

namespace vx16t::serve {

enum class ModuleState : std::uint8_t {
    Online,    // the eight temperatures came
    NoReply,   // nothing, or too little, within the reply time-out
    BadReply,  // a reply that failed its check (CRC, station, function, byte count)
    Exception, // the module refused the read
    LineDown,  // the line cannot be opened or was lost: the module was not asked
};

// "online", "no_reply", ...: the status topic's and the JSON message's word for the state.
const char* StateWord(ModuleState state);

struct ModulePoll {
    QString line;
    std::uint8_t station = 0;
    ModuleState state = ModuleState::NoReply;
    std::array<std::int16_t, reg::kChannels> tenths{}; // Online: signed tenths, kNoReading open
    std::uint8_t exceptionCode = 0;
    qint64 timeMs = 0;          // when the poll ended, milliseconds since the epoch (UTC)
    std::uint64_t sequence = 0; // the line's polls counted from 1, in the order they were made
    std::chrono::microseconds elapsed{0}; // request to reply, or to the time-out
};

class PollSink {
public:
    virtual ~PollSink() = default;
    // Each poll of a module, in the order of the line's polls. Not called for a line that is down.
    virtual void modulePolled(const ModulePoll& poll) = 0;
    // The line went down (cannot be opened, lost) or came back: every module's state changes.
    virtual void lineChanged(const QString& line, bool up,
                             std::span<const std::uint8_t> stations) = 0;
    // A round over every station of the line took `duration`.
    virtual void roundDone(const QString& line, std::chrono::microseconds duration) = 0;
};

} // namespace vx16t::serve
