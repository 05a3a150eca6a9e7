/*
 * Turns module polls and line outages into publisher messages, with tell() holding back a status
 * that repeats the last one published for that module.
 */
#include "serve/brokersink.h"

#include "serve/messages.h"

#include <QDateTime>

namespace vx16t::serve {

BrokerSink::BrokerSink(const ServeConfig& config, MqttPublisher& publisher)
    : m_prefix(config.mqtt.topicPrefix), m_publisher(publisher)
{
    // Every configured module gets its entry here, because tell() looks it up with at(), which
    // throws for a pair not in the map.
    for (const LinePlan& line : config.lines)
        for (std::uint8_t station : line.stations)
            m_told[{line.name, station}];
}

void BrokerSink::tell(const QString& line, std::uint8_t station, ModuleState state,
                      std::vector<int> open, qint64 timeMs)
{
    Told& told = m_told.at({line, station});
    if (told.said && told.state == state && told.open == open)
        return;
    // The open list is read into the payload before the next line moves it away; said is what lets
    // a first LineDown through.
    m_publisher.publish(StatusMessage(m_prefix, line, station, state, open, timeMs));
    told = {state, std::move(open), true};
}

void BrokerSink::modulePolled(const ModulePoll& poll)
{
    // The status first: a subscriber that reads a module's rows knows the state they are in.
    tell(poll.line, poll.station, poll.state, OpenChannels(poll), poll.timeMs);
    for (Message& message : PollMessages(m_prefix, poll))
        m_publisher.publish(std::move(message));
}

void BrokerSink::lineChanged(const QString& line, bool up, std::span<const std::uint8_t> stations)
{
    if (up)
        return; // each module's first poll says how it is
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (std::uint8_t station : stations)
        tell(line, station, ModuleState::LineDown, {}, now);
}

} // namespace vx16t::serve
