// The frame log (logging category vx16t.line) of the window's request queue, against the
// simulated module on a pseudo-terminal: with the category on, a request that is answered gives
// its request and its reply with the time since the write, one to a station that is not there its
// request and its time-out; off (the default), nothing.

#include "protocol/frame.h"
#include "serial/LineQueue.h"
#include "serial/QtSioLibrary.h"
#include "sim/SimulatedModule.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace vx16t;
using namespace std::chrono_literals;

namespace {

constexpr std::int32_t kPort = 1;
constexpr int kPatience = 8000; // ms: generous, for a busy machine under the sanitizers

// The frame log's entries, from every thread (the simulated module logs on its own).
QMutex g_entriesLock;
QStringList g_entries;

void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (qstrcmp(context.category, "vx16t.line") != 0)
        return;
    const QMutexLocker locker(&g_entriesLock);
    g_entries << message;
}

QStringList entries()
{
    const QMutexLocker locker(&g_entriesLock);
    return g_entries;
}

QString hexOf(const char* commandText)
{
    return QString::fromStdString(GetHEXString(FrameFromCommandText(commandText).value()));
}

} // namespace

class tst_LineQueueLog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedModule> m_sim;
    std::unique_ptr<QtSioLibrary> m_sio;
    SteadyTickCounter m_ticks;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<cComm> m_comm;
    std::unique_ptr<LineQueue> m_queue;
    QtMessageHandler m_previous = nullptr;

    // Sends `commandText` through the queue and waits for its end.
    void ask(const char* commandText)
    {
        bool done = false;
        LineQueue::Request r;
        r.frame = FrameFromCommandText(commandText).value();
        r.framing = LineQueue::Framing::ExpectedLength;
        r.done = [&done](const LineQueue::Reply&) {
            done = true;
            return true;
        };
        m_queue->submit(std::move(r));
        QTRY_VERIFY_WITH_TIMEOUT(done, kPatience);
    }

private slots:
    void init()
    {
        {
            const QMutexLocker locker(&g_entriesLock);
            g_entries.clear();
        }
        m_previous = qInstallMessageHandler(collect);
        m_sim = std::make_unique<SimulatedModule>(7);
        m_sim->setDriftInterval(0ms);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        PortMap map;
        map.setDevice(kPort, m_sim->portPath());
        m_sio = std::make_unique<QtSioLibrary>(map);
        m_timer = std::make_unique<QTimer>();
        m_comm = std::make_unique<cComm>(*m_sio, m_ticks);
        m_comm->InitObject(m_timer.get());
        m_queue = std::make_unique<LineQueue>(*m_comm, m_ticks, m_timer.get());
        QCOMPARE(m_comm->OpenComm(kPort, 9600, 0, 0), 0);
    }
    void cleanup()
    {
        m_queue.reset();
        m_comm.reset();
        m_timer.reset();
        m_sio.reset();
        m_sim.reset();
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

    void requestReplyAndTimeOut()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("vx16t.line.debug=true"));
        ask("01 03 00 28 00 01");
        ask("09 03 00 28 00 01");
        const QString log = entries().join(QLatin1Char('\n'));
        const QString clock = QStringLiteral("^\\d+\\.\\d{3} ms ");
        const QString span = QStringLiteral("\\+\\d+\\.\\d{3} ms ");
        const auto has = [&](const QString& pattern) {
            return QRegularExpression(clock + pattern + QLatin1Char('$'),
                                      QRegularExpression::MultilineOption)
                .match(log)
                .hasMatch();
        };
        const QString asked = QRegularExpression::escape(hexOf("01 03 00 28 00 01"));
        QVERIFY2(has(QStringLiteral("request %1 \\(8 bytes\\)").arg(asked)), qPrintable(log));
        QVERIFY2(has(QStringLiteral("request heard %1 \\(8 bytes\\)").arg(asked)), qPrintable(log));
        QVERIFY2(has(QStringLiteral("reply ") + span +
                     QStringLiteral("01 03 02( [0-9A-F]{2}){4} \\(7 bytes\\)")),
                 qPrintable(log));
        const QString absent = QRegularExpression::escape(hexOf("09 03 00 28 00 01"));
        QVERIFY2(has(QStringLiteral("request %1 \\(8 bytes\\)").arg(absent)), qPrintable(log));
        QVERIFY2(has(QStringLiteral("time-out ") + span + QStringLiteral("no reply")),
                 qPrintable(log));
    }

    void offByDefault()
    {
        ask("01 03 00 28 00 01");
        ask("09 03 00 28 00 01");
        QCOMPARE(entries(), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_LineQueueLog)
#include "tst_LineQueueLog.moc"
