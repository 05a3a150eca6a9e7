#pragma once
// One run's use of the line: the port opened at the options' settings, each request sent with its
// retries, each reply judged in full, and every fault told once on stderr in the tool's words.

#include "cli/arguments.h"
#include "lang/text.h"
#include "protocol/frame.h"
#include "protocol/rtu.h"
#include "serial/rtuclient.h"

#include <QString>
#include <QTextStream>
#include <optional>

namespace vx16t::cli {

// The frame of one catalogue operation sent to `station`: the window's command text for these
// fields, with its station byte replaced, also where the window fixes it at 0. std::nullopt when
// the fields cannot be encoded.
std::optional<Bytes> RequestFrame(const Operation& op, FieldValues fields, std::uint8_t station);

class Session {
public:
    Session(const Options& options, QTextStream& err);
    // Waits for the quiet the line still owes after a failed exchange, so that a late reply is
    // not left for the next program on the line.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the options' device and waits for a quiet line; kExitOk or kExitUsage (told).
    int open();

    // One request with its retries; kExitOk with the verdict of a good reply in `check`, or the
    // exit code of the last try's fault (told). After a stop signal no request is sent:
    // StoppedExitCode(), untold.
    int request(const Operation& op, const FieldValues& fields, ReplyCheck& check);

    // The station the requests go to, and that messages name: --station until watch takes its
    // turns over the stations of --stations.
    std::uint8_t station() const { return m_station; }
    void setStation(std::uint8_t station) { m_station = station; }

    void complain(const QString& message);

    // "COM3 (/dev/ttyUSB2, 9600 8N1)", or "/dev/ttyUSB2 (9600 8N1)" for a port given as a path.
    QString where() const;

    RtuClient& client() { return m_client; }
    // The last request ended on a reply that may be an older request's (Exchange::Doubtful).
    bool lastWasDoubtful() const { return m_lastDoubtful; }

private:
    int exchange(const Bytes& frame, ReplyCheck& check);
    int judge(const Bytes& frame, const Exchange& exchange, ReplyCheck& check, QString& message);

    const Options& m_options;
    QTextStream& m_err;
    RtuClient m_client;
    std::uint8_t m_station;
    bool m_lastDoubtful = false;
    bool m_toldLate = false; // the longer time-out for a late module is said once a run
};

} // namespace vx16t::cli
