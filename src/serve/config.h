#pragma once
// The service's configuration file: the plant's lines (a serial port, COMn or a gateway's
// tcp:// or mbtcp:// address, each with its line settings, stations and interval) and the MQTT
// broker it publishes to. JSON, so that a mistake is reported with its place in the file.
// Secrets live here or in a file named here, never on the command line.

#include "serial/rtuclient.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx16t::serve {

struct LinePlan {
    QString name;   // the topic level and the metrics label: letters, digits, '-' and '_'
    QString port;   // as written: "COM3", "/dev/ttyUSB0", "tcp://10.0.0.5:4001", ...
    QString device; // what the line opens: the port map's device for COMn, else the port
    LineSettings settings;
    std::vector<std::uint8_t> stations; // 1..247, each once, in polling order
    std::chrono::milliseconds interval{1000};
    std::chrono::milliseconds timeout{500}; // of one reply
};

struct MqttPlan {
    QString host; // empty: no MQTT
    int port = 1883;
    QString clientId = QStringLiteral("vx16t-serve");
    QString topicPrefix = QStringLiteral("vx16t");
    QString user;
    QString password; // from "password" or read from "password_file"
    QString caFile;   // TLS to the broker when set
    int keepAliveSeconds = 30;
    int queueLimit = 10000; // messages held while the broker is away; the oldest go first
};

struct ServeConfig {
    std::vector<LinePlan> lines;
    MqttPlan mqtt;
    QString metrics; // "HOST:PORT" to serve /metrics on; empty: none (--metrics may give it)
};

// Reads the configuration from JSON text. `baseDir` is where a relative password or CA file is
// looked for. std::nullopt with the reason (in the running language) in `error`.
std::optional<ServeConfig> ParseServeConfig(const QByteArray& text, const QString& baseDir,
                                            QString* error);
// Reads the file and parses it; the same failures, an unreadable file, and a password in a file
// (this one or its password file) that any user of the machine may read.
std::optional<ServeConfig> LoadServeConfig(const QString& path, QString* error);

} // namespace vx16t::serve
