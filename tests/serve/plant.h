#pragma once
// A small plant for the service's tests: a real Mosquitto on a free loopback port with its own
// configuration, a subscriber that keeps every message in the order it came, and simulated
// modules on pseudo-terminals (where the test target defines VX16T_SIM_PROGRAM).

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vx16t::test {

// A loopback port free when asked; the program given it binds it a moment later.
inline quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

inline bool WaitForListener(quint16 port, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(500))
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Who runs the test: a broker started by root keeps running as root and can write the test's
// folder, instead of becoming the "mosquitto" user.
inline QString UserName()
{
    const passwd* user = getpwuid(getuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("root");
}

class Broker {
public:
    explicit Broker(const QString& dir) : m_dir(dir) {}
    ~Broker() { stop(); }

    // Started on `port` (a free one when 0); true once it takes connections. Its store in the
    // test's folder keeps a lasting subscriber's session over a restart.
    bool start(quint16 port = 0)
    {
        m_port = port ? port : FreePort();
        QFile config(m_dir + "/mosquitto.conf");
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n"
                                    "persistence true\npersistence_location %2/\nuser %3\n")
                         .arg(m_port)
                         .arg(m_dir, UserName())
                         .toUtf8());
        config.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir + "/mosquitto.log", QIODevice::Append);
        m_process.start("mosquitto", {"-c", config.fileName()});
        return m_process.waitForStarted(10000) && WaitForListener(m_port, 10000);
    }
    // SIGTERM: the broker saves its sessions and ends.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    quint16 port() const { return m_port; }

private:
    QString m_dir;
    quint16 m_port = 0;
    QProcess m_process;
};

struct Received {
    QString topic;
    QByteArray payload;
};

// mosquitto_sub on vx16t/#, QoS 1, in a lasting session: what it prints, one message a line
// ("topic payload"; no payload here holds a line break).
class Subscriber {
public:
    bool start(quint16 port)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("mosquitto_sub",
                        {"-h", "127.0.0.1", "-p", QString::number(port), "-q", "1", "-c", "-i",
                         "vx16t-test-sub", "-F", "%t %p", "-t", "vx16t/#"});
        if (!m_process.waitForStarted(10000))
            return false;
        // Subscribed once a probe published after the start comes back.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QProcess::execute("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(port),
                                                "-t", "vx16t/probe", "-m", "probe"});
            if (waitFor([](const Received& m) { return m.topic == "vx16t/probe"; }, 500))
                return true;
        }
        return false;
    }
    ~Subscriber()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Reads what has come, up to `limitMs`, until a message satisfies `match` (among all so
    // far); true then.
    bool waitFor(const std::function<bool(const Received&)>& match, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        std::size_t looked = 0;
        for (;;) {
            read();
            for (; looked < m_received.size(); ++looked)
                if (match(m_received[looked]))
                    return true;
            if (clock.elapsed() >= limitMs)
                return false;
            m_process.waitForReadyRead(100);
        }
    }
    // Reads for `ms`.
    void collect(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            m_process.waitForReadyRead(50);
            read();
        }
    }
    const std::vector<Received>& received() const { return m_received; }

private:
    void read()
    {
        m_buffer += m_process.readAllStandardOutput();
        for (qsizetype end; (end = m_buffer.indexOf('\n')) >= 0;) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            const qsizetype space = line.indexOf(' ');
            if (space < 0)
                m_received.push_back({QString::fromUtf8(line), {}});
            else
                m_received.push_back({QString::fromUtf8(line.left(space)), line.mid(space + 1)});
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    std::vector<Received> m_received;
};

#ifdef VX16T_SIM_PROGRAM
// vx16t-sim on a pseudo-terminal with `arguments`; its device once it printed it.
class SimOnPty {
public:
    bool start(const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(VX16T_SIM_PROGRAM, QStringList{"--drift", "0"} + arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < 20000)
            if (!m_process.waitForReadyRead(500) && m_process.state() != QProcess::Running)
                return false;
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return m_device.startsWith('/');
    }
    ~SimOnPty()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    const QString& device() const { return m_device; }

private:
    QProcess m_process;
    QString m_device;
};

#endif

} // namespace vx16t::test
