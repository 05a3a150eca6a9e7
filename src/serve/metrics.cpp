/*
 * Keeps the Prometheus series of the service and serves them over HTTP. The constructor registers
 * the metric families; the series of a module are created by module() the first time a poll or a
 * line going down names it, and are then updated through cached pointers. modulePolled() and
 * lineChanged() add and remove channel gauges as readings come and go, while the counters only
 * grow. serve() connects the registry to an HTTP endpoint, and without it the values are still
 * kept.
 */
#include "serve/metrics.h"

#include <QCoreApplication>
#include <array>
#include <prometheus/counter.h>
#include <prometheus/exposer.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>
#include <stdexcept>

namespace vx16t::serve {

using prometheus::Labels;

namespace {

std::string text(const QString& value)
{
    return value.toStdString();
}

} // namespace

// One module's series. A channel's gauge exists only while the module answers and the channel
// is closed: a stale or open reading is absent, not a number that looks current.
struct Metrics::Module {
    // Kept so that a channel gauge made later carries the same line and station labels.
    Labels labels;
    // Null while the channel has no series; the gauges belong to their family, not to this struct.
    std::array<prometheus::Gauge*, reg::kChannels> channels{};
    prometheus::Gauge* up = nullptr;
    prometheus::Gauge* open = nullptr;
    prometheus::Counter* polls = nullptr;
    prometheus::Counter* noReplies = nullptr;
    prometheus::Counter* badReplies = nullptr;
};

// Each family registers with the registry, so m_registry has to be declared ahead of the family
// members: members are initialised in the order of their declaration.
Metrics::Metrics()
    : m_registry(std::make_shared<prometheus::Registry>()),
      m_temperature(&prometheus::BuildGauge()
                         .Name("vx16t_temperature_celsius")
                         .Help("Temperature of a closed channel at the last poll that was answered")
                         .Register(*m_registry)),
      m_moduleUp(&prometheus::BuildGauge()
                      .Name("vx16t_module_up")
                      .Help("1 when the module's last poll was answered with its temperatures")
                      .Register(*m_registry)),
      m_openChannels(&prometheus::BuildGauge()
                          .Name("vx16t_module_open_channels")
                          .Help("Channels that read open at the module's last answered poll")
                          .Register(*m_registry)),
      m_polls(&prometheus::BuildCounter()
                   .Name("vx16t_polls_total")
                   .Help("Requests for the temperatures sent to the module")
                   .Register(*m_registry)),
      m_noReplies(&prometheus::BuildCounter()
                       .Name("vx16t_no_replies_total")
                       .Help("Polls that the module did not answer in time")
                       .Register(*m_registry)),
      m_badReplies(&prometheus::BuildCounter()
                        .Name("vx16t_bad_replies_total")
                        .Help("Polls answered with a reply that failed its check or an exception")
                        .Register(*m_registry)),
      m_lineUp(&prometheus::BuildGauge()
                    .Name("vx16t_line_up")
                    .Help("1 while the line is open")
                    .Register(*m_registry)),
      m_roundSeconds(&prometheus::BuildGauge()
                          .Name("vx16t_line_round_seconds")
                          .Help("Time the line's last round over all its modules took")
                          .Register(*m_registry))
{
    auto& connected = prometheus::BuildGauge()
                          .Name("vx16t_broker_connected")
                          .Help("1 while the service is connected to the MQTT broker")
                          .Register(*m_registry);
    auto& queued = prometheus::BuildGauge()
                       .Name("vx16t_broker_queued_messages")
                       .Help("Messages waiting for the MQTT broker")
                       .Register(*m_registry);
    auto& dropped = prometheus::BuildGauge()
                        .Name("vx16t_broker_dropped_messages")
                        .Help("Messages dropped since the start because the queue was full")
                        .Register(*m_registry);
    // These have no labels, so each family has a single series, present from the start with the
    // value 0.
    m_brokerConnected = &connected.Add({});
    m_brokerQueued = &queued.Add({});
    m_brokerDropped = &dropped.Add({});
}

// Defined here, where Module is complete, because destroying the map's unique_ptr entries needs
// its full definition.
Metrics::~Metrics() = default;

// A failure to start the HTTP server, such as a port already in use, arrives as an exception and
// leaves here as false with a text in error.
bool Metrics::serve(const QString& address, QString* error)
{
    try {
        // One worker thread: a scrape now and then, not a web site.
        m_exposer = std::make_unique<prometheus::Exposer>(text(address), 1);
    } catch (const std::exception& failure) {
        *error = QCoreApplication::translate("serve", "无法在 %1 上提供 /metrics: %2")
                     .arg(address, QString::fromLocal8Bit(failure.what()));
        return false;
    }
    // The exposer holds the registry only weakly; m_registry is what keeps it alive.
    m_exposer->RegisterCollectable(m_registry);
    return true;
}

// Gives 0 as long as serve() has not succeeded.
int Metrics::boundPort() const
{
    if (!m_exposer)
        return 0;
    const auto ports = m_exposer->GetListeningPorts();
    return ports.empty() ? 0 : ports.front();
}

// The lock covers the lookup and the creation only. The reference stays valid after it is released
// because each Module has its own heap allocation, but callers then change the channel pointers
// without the lock, so one module must not be updated by two threads at once.
Metrics::Module& Metrics::module(const QString& line, std::uint8_t station)
{
    std::lock_guard lock(m_mutex);
    // A new key yields a null pointer, which marks a module whose series are still to be made.
    auto& slot = m_modules[{line, station}];
    if (!slot) {
        slot = std::make_unique<Module>();
        slot->labels = {{"line", text(line)}, {"station", std::to_string(station)}};
        slot->up = &m_moduleUp->Add(slot->labels);
        slot->open = &m_openChannels->Add(slot->labels);
        slot->polls = &m_polls->Add(slot->labels);
        slot->noReplies = &m_noReplies->Add(slot->labels);
        slot->badReplies = &m_badReplies->Add(slot->labels);
    }
    return *slot;
}

void Metrics::modulePolled(const ModulePoll& poll)
{
    Module& series = module(poll.line, poll.station);
    // Counted for every outcome, so the two failure counters can be read as shares of this one.
    series.polls->Increment();
    if (poll.state == ModuleState::NoReply)
        series.noReplies->Increment();
    if (poll.state == ModuleState::BadReply || poll.state == ModuleState::Exception)
        series.badReplies->Increment();
    const bool online = poll.state == ModuleState::Online;
    series.up->Set(online ? 1 : 0);
    int open = 0;
    for (std::size_t i = 0; i < series.channels.size(); ++i) {
        // The state is tested first, so the readings of a failed poll are not looked at; an open
        // channel counts only when the module is online.
        const bool reading = online && poll.tenths[i] != kNoReading;
        if (online && !reading)
            ++open;
        // A reference to the pointer, so that the assignments below change the array itself.
        auto*& gauge = series.channels[i];
        if (reading) {
            if (!gauge) {
                Labels labels = series.labels;
                // Channels are numbered from 1 in the label, so index 0 is channel "1".
                labels.emplace("channel", std::to_string(i + 1));
                gauge = &m_temperature->Add(labels);
            }
            // Readings are in tenths of a degree: 234 is set as 23.4.
            gauge->Set(poll.tenths[i] / 10.0);
        } else if (gauge) {
            // Remove() destroys the gauge, so the pointer must be cleared or the next reading
            // would be set on a dead object.
            m_temperature->Remove(gauge);
            gauge = nullptr;
        }
    }
    // A failed poll leaves the last known count in place.
    if (online)
        series.open->Set(open);
}

void Metrics::lineChanged(const QString& line, bool up, std::span<const std::uint8_t> stations)
{
    // Add() returns the existing series when the labels are already known, so repeated calls
    // update one gauge.
    m_lineUp->Add({{"line", text(line)}}).Set(up ? 1 : 0);
    // The modules stay as they are until their next poll tells their state.
    if (up)
        return;
    for (std::uint8_t station : stations) {
        // A module that was never polled gets its series here, so it shows as down instead of
        // being absent.
        Module& series = module(line, station);
        series.up->Set(0);
        for (auto*& gauge : series.channels) {
            if (gauge)
                m_temperature->Remove(gauge);
            gauge = nullptr;
        }
    }
}

void Metrics::roundDone(const QString& line, std::chrono::microseconds duration)
{
    // Microseconds to seconds: 1500000 becomes 1.5.
    m_roundSeconds->Add({{"line", text(line)}}).Set(static_cast<double>(duration.count()) / 1e6);
}

void Metrics::brokerState(bool connected, std::size_t queued, std::uint64_t dropped)
{
    m_brokerConnected->Set(connected ? 1 : 0);
    m_brokerQueued->Set(static_cast<double>(queued));
    // The caller passes a running total, which a gauge can take as it stands; a counter could only
    // be incremented by the difference.
    m_brokerDropped->Set(static_cast<double>(dropped));
}

} // namespace vx16t::serve
