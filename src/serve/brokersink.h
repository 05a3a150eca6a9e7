#pragma once
// What the lines' polls become on the broker: each poll's messages, and a module's retained
// status when its state or its open channels change (and when its line goes down).

#include "serve/config.h"
#include "serve/mqttpublisher.h"
#include "serve/poll.h"

#include <map>
#include <optional>

namespace vx16t::serve {

class BrokerSink : public PollSink {
public:
    // One entry per module of the configuration, made here: each line's thread then touches its
    // own entries only.
    BrokerSink(const ServeConfig& config, MqttPublisher& publisher);

    void modulePolled(const ModulePoll& poll) override;
    void lineChanged(const QString& line, bool up, std::span<const std::uint8_t> stations) override;
    void roundDone(const QString&, std::chrono::microseconds) override {}

private:
    struct Told {
        ModuleState state = ModuleState::LineDown;
        std::vector<int> open;
        bool said = false; // nothing retained yet from this run
    };
    void tell(const QString& line, std::uint8_t station, ModuleState state, std::vector<int> open,
              qint64 timeMs);

    QString m_prefix;
    MqttPublisher& m_publisher;
    std::map<std::pair<QString, int>, Told> m_told;
};

// Hands each poll to every sink, in the order given.
class SinkFanout : public PollSink {
public:
    explicit SinkFanout(std::vector<PollSink*> sinks) : m_sinks(std::move(sinks)) {}
    void modulePolled(const ModulePoll& poll) override
    {
        for (PollSink* sink : m_sinks)
            sink->modulePolled(poll);
    }
    void lineChanged(const QString& line, bool up, std::span<const std::uint8_t> stations) override
    {
        for (PollSink* sink : m_sinks)
            sink->lineChanged(line, up, stations);
    }
    void roundDone(const QString& line, std::chrono::microseconds duration) override
    {
        for (PollSink* sink : m_sinks)
            sink->roundDone(line, duration);
    }

private:
    std::vector<PollSink*> m_sinks;
};

} // namespace vx16t::serve
