#pragma once
// vx16t-sim run as a program serving Modbus TCP beside its pseudo-terminal, for tests that put a
// gateway in front of the module: its device, its mbtcp:// address, and a kill that takes the
// gateway away at once.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vx16t::test {

class SimProgram {
public:
    SimProgram() = default;
    ~SimProgram() { stop(); }
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    // Starts `program` --listen-tcp 0 with temperatures held still and no wire time (a peer on
    // a pseudo-terminal answers at once), then `arguments`; true once it has printed its device
    // and its Modbus TCP address.
    bool start(const QString& program, const QStringList& arguments = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program,
                        QStringList{"--listen-tcp", "0", "--drift", "0", "--no-wire-time"} +
                            arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        QStringList lines;
        QElapsedTimer clock;
        clock.start();
        while (lines.size() < 2 && clock.elapsed() < 20000) {
            if (m_process.canReadLine())
                lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
            else if (!m_process.waitForReadyRead(500) && m_process.state() != QProcess::Running)
                break;
        }
        if (lines.size() < 2 || !lines[1].startsWith(QLatin1String("mbtcp://")))
            return false;
        m_device = lines[0];
        m_modbusTcp = lines[1];
        return true;
    }
    const QString& device() const { return m_device; }
    const QString& modbusTcp() const { return m_modbusTcp; }

    // The gateway dies: its connections drop at once.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            kill();
    }

private:
    QProcess m_process;
    QString m_device;
    QString m_modbusTcp;
};

} // namespace vx16t::test
