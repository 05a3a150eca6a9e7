#pragma once
// socat as the serial device server a technician sets up by hand, for tests:
//   socat TCP-LISTEN:<port>,reuseaddr FILE:<device>,raw,echo=0,b<rate>
// on 127.0.0.1. It takes one connection and relays it to the device until either side goes;
// kill() takes it away at once. socat binds port 0 itself and logs the port it got, so no other
// program can take the port between choosing and listening.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vx16t::test {

class SocatRelay {
public:
    SocatRelay() = default;
    ~SocatRelay() { kill(); }
    SocatRelay(const SocatRelay&) = delete;
    SocatRelay& operator=(const SocatRelay&) = delete;

    // Where socat is installed; empty when it is not.
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("socat")); }

    // Starts the relay to the device at the rate; true once it listens. False, with socat's own
    // words in error, when it does not start or does not listen within the time-out.
    bool start(const QString& device, qint32 rate, QString* error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder for socat's log");
            return false;
        }
        m_log = m_dir.filePath(QStringLiteral("socat.log"));
        // -d -d logs the port it listens on; -lf keeps the log off a pipe nobody drains.
        m_process.start(program(),
                        {"-d", "-d", "-lf", m_log, "TCP-LISTEN:0,reuseaddr,bind=127.0.0.1",
                         QStringLiteral("FILE:%1,raw,echo=0,b%2").arg(device).arg(rate)});
        if (!m_process.waitForStarted(10000)) {
            *error = m_process.errorString();
            return false;
        }
        static const QRegularExpression kListening(
            QStringLiteral("listening on AF=2 127\\.0\\.0\\.1:(\\d+)"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kStartTimeoutMs) {
            const QRegularExpressionMatch match = kListening.match(log());
            if (match.hasMatch()) {
                m_port = match.captured(1).toUShort();
                return true;
            }
            if (m_process.waitForFinished(50))
                break;
        }
        *error = QStringLiteral("socat does not listen: ") + log();
        kill();
        return false;
    }

    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }
    // What socat logged so far, to tell why a test failed.
    QString log() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // The relay dies: its connection drops at once.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    static constexpr int kStartTimeoutMs = 20000; // generous for a loaded machine

    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace vx16t::test
