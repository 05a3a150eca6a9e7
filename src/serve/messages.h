#pragma once
// What the service publishes, as topics and payloads, apart from how they reach the broker:
//   <prefix>/<line>/<station>/ch<N>   each poll that got the temperatures: °C as "23.4", an empty
//                                     payload for an open channel
//   <prefix>/<line>/<station>         each poll: one JSON object (time, sequence, state, temps)
//   <prefix>/<line>/<station>/status  retained, on each change: online, no_reply, bad_reply,
//                                     exception or line_down, with the open channels
//   <prefix>/service/<client id>      retained: online while the service runs, offline when it
//                                     stopped or (the broker's last will) died

#include "serve/poll.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace vx16t::serve {

struct Message {
    QString topic;
    QByteArray payload;
    bool retain = false;
};

QString ModuleTopic(const QString& prefix, const QString& line, std::uint8_t station);
QString ServiceTopic(const QString& prefix, const QString& clientId);

// The channels of a poll that had the temperatures, one message each, then the JSON message.
std::vector<Message> PollMessages(const QString& prefix, const ModulePoll& poll);
// The retained status of a module: {"state":"online","open":[3,7],"time":"..."}.
Message StatusMessage(const QString& prefix, const QString& line, std::uint8_t station,
                      ModuleState state, const std::vector<int>& openChannels, qint64 timeMs);

// The channels (1..8) of a poll that read open.
std::vector<int> OpenChannels(const ModulePoll& poll);

} // namespace vx16t::serve
