#pragma once
// The service's Prometheus metrics, served on /metrics by prometheus-cpp's own server: each
// channel's temperature, each module's state, the counts of polls, no replies and bad replies,
// each line's round, and the service's own link to the broker.

#include "serve/poll.h"

#include <QString>
#include <map>
#include <memory>
#include <mutex>

namespace prometheus {
class Counter;
class Exposer;
class Gauge;
template <typename T> class Family;
class Registry;
} // namespace prometheus

namespace vx16t::serve {

class Metrics : public PollSink {
public:
    Metrics();
    ~Metrics() override;
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // Serves /metrics on "HOST:PORT". False with the reason in `error` (an address taken, or
    // one that is not HOST:PORT).
    bool serve(const QString& address, QString* error);
    // The ports it listens on (one): for an address given with port 0.
    int boundPort() const;

    void modulePolled(const ModulePoll& poll) override;
    void lineChanged(const QString& line, bool up, std::span<const std::uint8_t> stations) override;
    void roundDone(const QString& line, std::chrono::microseconds duration) override;

    // The link to the broker: connected or not, messages waiting, messages dropped so far.
    void brokerState(bool connected, std::size_t queued, std::uint64_t dropped);

private:
    struct Module;
    Module& module(const QString& line, std::uint8_t station);

    std::shared_ptr<prometheus::Registry> m_registry;
    std::unique_ptr<prometheus::Exposer> m_exposer;
    prometheus::Family<prometheus::Gauge>* m_temperature;
    prometheus::Family<prometheus::Gauge>* m_moduleUp;
    prometheus::Family<prometheus::Gauge>* m_openChannels;
    prometheus::Family<prometheus::Counter>* m_polls;
    prometheus::Family<prometheus::Counter>* m_noReplies;
    prometheus::Family<prometheus::Counter>* m_badReplies;
    prometheus::Family<prometheus::Gauge>* m_lineUp;
    prometheus::Family<prometheus::Gauge>* m_roundSeconds;
    prometheus::Gauge* m_brokerConnected;
    prometheus::Gauge* m_brokerQueued;
    prometheus::Gauge* m_brokerDropped;
    std::mutex m_mutex; // of m_modules: the lines' threads add their modules
    std::map<std::pair<QString, int>, std::unique_ptr<Module>> m_modules;
};

} // namespace vx16t::serve
