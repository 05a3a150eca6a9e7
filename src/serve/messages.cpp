/*
 * Builds topics and payloads from a poll without sending anything; the functions keep no state.
 * PollMessages gives the unretained readings, StatusMessage the retained status, and both hang
 * their topics below ModuleTopic. OpenChannels supplies the channel list that a status carries.
 */
#include "serve/messages.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vx16t::serve {

namespace {

// UTC with milliseconds, so 0 gives "1970-01-01T00:00:00.000Z" whatever the machine's time zone.
QString timeText(qint64 timeMs)
{
    return QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Tenths as degrees with one decimal: -2047 is "-204.7".
QByteArray degreesText(std::int16_t tenths)
{
    const int value = tenths;
    // The sign is handled apart from the digits: -5 has a whole part of 0, which alone would lose
    // the minus of "-0.5".
    const int whole = (value < 0 ? -value : value) / 10;
    const int tenth = (value < 0 ? -value : value) % 10;
    return QByteArray(value < 0 ? "-" : "") + QByteArray::number(whole) + '.' +
           QByteArray::number(tenth);
}

} // namespace

QString ModuleTopic(const QString& prefix, const QString& line, std::uint8_t station)
{
    return QStringLiteral("%1/%2/%3").arg(prefix, line).arg(station);
}

QString ServiceTopic(const QString& prefix, const QString& clientId)
{
    return QStringLiteral("%1/service/%2").arg(prefix, clientId);
}

std::vector<int> OpenChannels(const ModulePoll& poll)
{
    std::vector<int> open;
    // Without an online poll there are no readings to judge, so an empty list here does not mean
    // that the channels are closed.
    if (poll.state != ModuleState::Online)
        return open;
    for (std::size_t i = 0; i < poll.tenths.size(); ++i)
        if (poll.tenths[i] == kNoReading)
            open.push_back(static_cast<int>(i + 1));
    return open;
}

std::vector<Message> PollMessages(const QString& prefix, const ModulePoll& poll)
{
    const QString module = ModuleTopic(prefix, poll.line, poll.station);
    std::vector<Message> messages;
    QJsonArray temps;
    for (std::size_t i = 0; i < poll.tenths.size(); ++i) {
        const bool open = poll.tenths[i] == kNoReading;
        if (poll.state == ModuleState::Online) {
            messages.push_back({QStringLiteral("%1/ch%2").arg(module).arg(i + 1),
                                open ? QByteArray() : degreesText(poll.tenths[i]), false});
        }
        // A null keeps the place of a channel without a reading, so the array index still tells
        // the channel.
        if (poll.state != ModuleState::Online || open)
            temps.append(QJsonValue::Null);
        else
            temps.append(poll.tenths[i] / 10.0);
    }
    QJsonObject json{
        {QStringLiteral("time"), timeText(poll.timeMs)},
        {QStringLiteral("seq"), static_cast<qint64>(poll.sequence)},
        {QStringLiteral("state"), QString::fromLatin1(StateWord(poll.state))},
        {QStringLiteral("temps"), temps},
    };
    // The key is present only in this state; readers must not expect it elsewhere.
    if (poll.state == ModuleState::Exception)
        json.insert(QStringLiteral("exception"), poll.exceptionCode);
    messages.push_back({module, QJsonDocument(json).toJson(QJsonDocument::Compact), false});
    return messages;
}

Message StatusMessage(const QString& prefix, const QString& line, std::uint8_t station,
                      ModuleState state, const std::vector<int>& openChannels, qint64 timeMs)
{
    QJsonArray open;
    for (int channel : openChannels)
        open.append(channel);
    const QJsonObject json{
        {QStringLiteral("state"), QString::fromLatin1(StateWord(state))},
        {QStringLiteral("open"), open},
        {QStringLiteral("time"), timeText(timeMs)},
    };
    // Retained, so that the broker hands the latest status to a subscriber that arrives later.
    return {ModuleTopic(prefix, line, station) + QStringLiteral("/status"),
            QJsonDocument(json).toJson(QJsonDocument::Compact), true};
}

} // namespace vx16t::serve
