// vx16t-cli on network ports and on the machine's port list: through vx16t-sim as a Modbus TCP
// gateway it reads and sets what it reads and sets on the serial line, says that line settings do
// not apply there, tries a gateway once in a scan, and tells a gateway that is not there as a
// port error. `ports` lists the one enumeration; a device this user may not open is told with
// its group and the fix.

#include "cliprocess.h"
#include "simprogram.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vx16t::RunCli;
using Result = vx16t::CliResult;

constexpr auto kNeedsRoot = "needs root, to run the tool as an unprivileged user";

// A loopback port where nobody listens.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class TestNetwork : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A copy of the tool that the unprivileged user can reach: the build tree may lie under a
    // directory only its owner may enter (a home directory is 0700 on Debian). The tool links
    // no library of the build tree, so the program alone is enough.
    QTemporaryDir m_reachable;
    QString m_nobodysProgram;
    vx16t::test::SimProgram m_sim;

    QString configHome() const { return m_dir.filePath(QStringLiteral("config")); }

    void writePortMap(const QString& entries)
    {
        QDir().mkpath(configHome() + QStringLiteral("/vx16t"));
        QFile file(configHome() + QStringLiteral("/vx16t/vx16t.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("[Ports]\n" + entries + "\n").toUtf8());
    }

    // Runs the tool; `asNobody` runs it as uid and gid 65534 without other groups.
    Result cli(const QStringList& arguments, bool asNobody = false)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        process.setProcessEnvironment(env);
        if (!asNobody)
            return RunCli(process, arguments, 60000);
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
        process.setWorkingDirectory(m_reachable.path());
        return vx16t::RunProgram(process, m_nobodysProgram, arguments, 60000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Other users get through to the settings (the unprivileged run reads them too).
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther);
        QVERIFY(m_reachable.isValid());
        const auto reachable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                               QFile::ExeOther;
        QVERIFY(QFile::setPermissions(m_reachable.path(), reachable));
        m_nobodysProgram = m_reachable.filePath(QStringLiteral("vx16t-cli"));
        QVERIFY(QFile::copy(QStringLiteral(VX16T_CLI_PROGRAM), m_nobodysProgram));
        QVERIFY(QFile::setPermissions(m_nobodysProgram, reachable));
        QVERIFY(m_sim.start(QStringLiteral(VX16T_SIM_PROGRAM), {"--station", "1"}));
    }
    void init() { writePortMap(QStringLiteral("COM5=") + m_sim.modbusTcp()); }

    void readsWhatTheSerialLineReads_data()
    {
        QTest::addColumn<QString>("what");
        for (const char* what : {"all", "temps", "offsets", "station", "id"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }
    void readsWhatTheSerialLineReads()
    {
        QFETCH(QString, what);
        const Result onTheLine = cli({"--port", m_sim.device(), "--station", "1", "read", what});
        QCOMPARE(onTheLine.exitCode, 0);
        const Result throughGateway = cli({"--port", "COM5", "--station", "1", "read", what});
        QCOMPARE(throughGateway.err, QString());
        QCOMPARE(throughGateway.exitCode, 0);
        QCOMPARE(throughGateway.out, onTheLine.out);
    }

    void setsWhatTheSerialLineReads()
    {
        QCOMPARE(cli({"--port", "COM5", "--station", "1", "set", "offset", "4", "-1.5"}).exitCode,
                 0);
        Result r = cli({"--port", m_sim.device(), "--station", "1", "read", "offsets"});
        QVERIFY2(r.out.contains(QStringLiteral("offset_CH4  -1.5\n")), qPrintable(r.out));
        QCOMPARE(
            cli({"--port", m_sim.device(), "--station", "1", "set", "offset", "4", "0"}).exitCode,
            0);
        r = cli({"--port", "COM5", "--station", "1", "read", "offsets"});
        QVERIFY2(r.out.contains(QStringLiteral("offset_CH4  0.0\n")), qPrintable(r.out));
    }

    // At 300 baud request and reply would take half a second; the gateway's line is faster, and
    // its reply is still this request's.
    void lineSettingsAreSaidNotToApply()
    {
        const Result r = cli({"--port", "COM5", "--station", "1", "--baud", "300", "--parity",
                              "even", "read", "station"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("station     1\n"));
        QVERIFY2(r.err.contains(QStringLiteral("--baud --parity 不起作用")), qPrintable(r.err));
        // A module the gateway gets no answer from is a time-out, told without a rate of ours.
        const Result silent =
            cli({"--port", "COM5", "--station", "9", "--retries", "0", "read", "station"});
        QCOMPARE(silent.exitCode, 2);
        QVERIFY2(silent.err.contains(QStringLiteral("网关报告站 9 没有应答")),
                 qPrintable(silent.err));
        QVERIFY2(silent.err.contains(QStringLiteral("线路设置由网关决定")), qPrintable(silent.err));
        QVERIFY2(!silent.err.contains(QStringLiteral("9600")), qPrintable(silent.err));
    }

    void scanTriesAGatewayOnce()
    {
        const Result r = cli({"scan", "--ports", "COM5"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(
            lines[0].startsWith(QStringLiteral("COM5 (%1) 300: 通讯正常").arg(m_sim.modbusTcp())),
            qPrintable(lines[0]));

        // A gateway that takes the connection and never answers: one try, not one a rate.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("mbtcp://127.0.0.1:%1").arg(silent.serverPort());
        writePortMap(QStringLiteral("COM6=") + address);
        const Result none = cli({"scan", "--ports", "COM6"});
        QCOMPARE(none.exitCode, 2);
        QCOMPARE(
            none.out,
            QStringLiteral("COM6 (%1) 300: 通讯超时\n检测完成: 没有找到模块。\n").arg(address));
    }

    // The gateway answers for every station: those it has no module at (exception 0B) are silent,
    // and its one line is searched once whatever rates are asked.
    void scanBusThroughAGateway()
    {
        const Result r = cli({"--port", "COM5", "scan-bus", "--stations", "1-4", "--bauds", "all",
                              "--format", "json"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        const QJsonObject find = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(find["station"].toInt(), 1);
        QCOMPARE(find["result"].toString(), QStringLiteral("module"));
        QVERIFY2(r.err.contains(QStringLiteral("只搜索一次")), qPrintable(r.err));
        QCOMPARE(r.err.count(QStringLiteral("正在搜索")), 1);
    }

    void aGatewayThatIsNotThere_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("nobody listens") << QStringLiteral("mbtcp://127.0.0.1:%1").arg(closedPort());
        QTest::newRow("unknown host") << QStringLiteral("mbtcp://no-such-gateway.invalid:502");
        QTest::newRow("transparent, nobody listens")
            << QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort());
    }
    void aGatewayThatIsNotThere()
    {
        QFETCH(QString, port);
        const Result r = cli({"--port", port, "read", "temps"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(QStringLiteral("无法打开网络端口 %1").arg(port)),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("无法连接网关")), qPrintable(r.err));
    }

    void portsListsTheEnumeration()
    {
        writePortMap(QStringLiteral("COM5=%1\nCOM70=%2").arg(m_sim.modbusTcp(), m_sim.device()));
        Result r = cli({"ports"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(
                     QStringLiteral("COM5  %1  网络: Modbus TCP 网关\n").arg(m_sim.modbusTcp())),
                 qPrintable(r.out));
        // The simulator holds its pseudo-terminal's far end only; the device itself is free.
        QVERIFY2(r.out.contains(QStringLiteral("COM70  %1\n").arg(m_sim.device())),
                 qPrintable(r.out));

        r = cli({"ports", "--format", "json"});
        QCOMPARE(r.exitCode, 0);
        QMap<QString, QJsonObject> byPort;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            byPort.insert(object.value("port").toString(), object);
        }
        QCOMPARE(byPort.value("COM5").value("state").toString(), QStringLiteral("network"));
        QCOMPARE(byPort.value("COM5").value("device").toString(), m_sim.modbusTcp());
        QCOMPARE(byPort.value("COM70").value("state").toString(), QStringLiteral("free"));
        QCOMPARE(byPort.value("COM70").value("device").toString(), m_sim.device());

        QCOMPARE(cli({"ports", "--format", "csv"}).exitCode, 1);
        QCOMPARE(cli({"ports", "--port", "COM5"}).exitCode, 1);
    }

    // A root:dialout 0660 device, opened by a user outside the group: the message names the
    // device and its group and gives the fix.
    void noPermissionIsToldWithTheFix()
    {
        if (::geteuid() != 0)
            QSKIP(kNeedsRoot);
        const group* dialout = ::getgrnam("dialout");
        if (!dialout)
            QSKIP("no dialout group here");
        const QByteArray device = QFile::encodeName(m_sim.device());
        struct stat before {};
        QCOMPARE(::stat(device.constData(), &before), 0);
        QCOMPARE(::chown(device.constData(), 0, dialout->gr_gid), 0);
        QCOMPARE(::chmod(device.constData(), 0660), 0);
        writePortMap(QStringLiteral("COM70=%1").arg(m_sim.device()));

        const Result r = cli({"--port", "COM70", "--station", "1", "read", "station"}, true);
        QVERIFY(::chown(device.constData(), before.st_uid, before.st_gid) == 0);
        QVERIFY(::chmod(device.constData(), before.st_mode & 07777) == 0);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(
            r.err.contains(QStringLiteral("没有权限打开串口: %1 (dialout 组)").arg(m_sim.device())),
            qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("sudo usermod -aG dialout $USER")),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("重新登录")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("log in again")),
                 qPrintable(r.err)); // one language
    }

    void portsAsAUserWithoutPermission()
    {
        if (::geteuid() != 0)
            QSKIP(kNeedsRoot);
        const group* dialout = ::getgrnam("dialout");
        if (!dialout)
            QSKIP("no dialout group here");
        const QByteArray device = QFile::encodeName(m_sim.device());
        struct stat before {};
        QCOMPARE(::stat(device.constData(), &before), 0);
        QCOMPARE(::chown(device.constData(), 0, dialout->gr_gid), 0);
        QCOMPARE(::chmod(device.constData(), 0660), 0);
        writePortMap(QStringLiteral("COM70=%1").arg(m_sim.device()));

        const Result r = cli({"ports"}, true);
        QVERIFY(::chown(device.constData(), before.st_uid, before.st_gid) == 0);
        QVERIFY(::chmod(device.constData(), before.st_mode & 07777) == 0);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(
            r.out.contains(QStringLiteral("COM70  %1  无权限 (dialout 组)\n").arg(m_sim.device())),
            qPrintable(r.out));
        QVERIFY2(r.err.contains(QStringLiteral("sudo usermod -aG dialout $USER")),
                 qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
