// The exchange with the serial library faked at its boundary: what is written and logged, when a
// reply fills the fields (after the quiet gap and the reply timer), what is dropped without a
// trace, exception replies, failed writes, stale bytes, and the monitor's bounded tail.

#include "uitest.h"

#include <QElapsedTimer>
#include <QTextBlock>

using namespace vx16t;
using namespace vx16t::test;

namespace {
constexpr int kPatience = 5000; // ms: generous, for a busy machine under the sanitizers
}

class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { privateConfigHome(); }
    void init();
    void cleanup() { m_w.reset(); }

    void requestIsWrittenAndLogged();
    void replyFillsFieldsAfterQuietGapAndTimer();
    void droppedWithoutTrace_data();
    void droppedWithoutTrace();
    void exceptionReplyFillsNothing();
    void decodedBaudCode43000EndsOn9600();
    void secondCopyIsDecodedAgain();
    void failedWriteIsNotLoggedAsSent();
    void staleBytesAreDiscardedBeforeWriting();
    void clrThenRequest();
    void monitorKeepsNewestLines();

private:
    Window& w() { return *m_w; }
    std::unique_ptr<Window> m_w;
};

void TestExchange::init()
{
    clearSettings();
    m_w = std::make_unique<Window>();
    w().make();
    w().text("Slaveaddr")->setText(QStringLiteral("1"));
    w().open("9600");
    QVERIFY(w().window->oComm()->PortOpen());
    w().control<QPlainTextEdit>("txtMonitor")->setPlainText(QString());
}

void TestExchange::requestIsWrittenAndLogged()
{
    w().click("Command8");
    QCOMPARE(w().sio.writes, QList<QByteArray>{bytes("01 03 00 28 00 01 04 02")});
    QCOMPARE(w().window->PendingRequest(), 2);
    QCOMPARE(w().text("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(w().monitor(), QStringLiteral("发送: \n01 03 00 28 00 01 04 02\n"));
}

void TestExchange::replyFillsFieldsAfterQuietGapAndTimer()
{
    w().click("Command8");
    QElapsedTimer sinceReply;
    w().sio.incoming = bytes("01 03 02 00 FA 38 07");
    sinceReply.start();
    // The quiet gap (more than 100 ms) and the reply timer (300 ms) come first: nothing changes
    // before 400 ms have passed (less a millisecond of tick truncation, and some slack).
    while (w().text("CH1")->text() == QLatin1String(" ") && sinceReply.elapsed() < kPatience)
        QTest::qWait(5);
    const qint64 after = sinceReply.elapsed();
    QCOMPARE(w().text("CH1")->text(), QStringLiteral("25"));
    QVERIFY2(after >= 395, qPrintable(QString::number(after)));
    QVERIFY(w().monitor().endsWith(QStringLiteral("接收: \n01 03 02 00 FA 38 07\n")));
    QCOMPARE(w().window->RxFrame(), (Bytes{0x01, 0x03, 0x02, 0x00, 0xFA, 0x38, 0x07}));
}

void TestExchange::droppedWithoutTrace_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("one byte changed") << bytes("01 03 02 00 FB 38 07");
    QTest::newRow("a single stray byte") << bytes("01");
    QTest::newRow("reply and trailing noise") << bytes("01 03 02 00 FA 38 07 55");
}

void TestExchange::droppedWithoutTrace()
{
    QFETCH(QByteArray, reply);
    w().click("Command8");
    const QString monitorAfterSend = w().monitor();
    w().sio.incoming = reply;
    QTRY_COMPARE_WITH_TIMEOUT(w().window->RxFrame().size(), static_cast<std::size_t>(reply.size()), kPatience);
    QCOMPARE(w().text("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(w().monitor(), monitorAfterSend);
    QVERIFY(w().log.notices.isEmpty());
}

void TestExchange::exceptionReplyFillsNothing()
{
    w().click("Command8");
    w().sio.incoming = bytes("01 83 02 C0 F1");
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("接收")), kPatience);
    QCOMPARE(w().text("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(w().monitor(), QStringLiteral("发送: \n01 03 00 28 00 01 04 02\n"
                                           "接收: \n01 83 02 C0 F1\n"
                                           "异常应答: 02 非法数据地址\n"));
}

void TestExchange::decodedBaudCode43000EndsOn9600()
{
    w().list("bt")->setCurrentIndex(11);
    w().click("Command7");
    QCOMPARE(w().list("bt")->currentIndex(), 11); // the read blanks nothing
    w().sio.incoming = frameOf("01 03 02 00 08");
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("接收")), kPatience);
    QCOMPARE(w().list("bt")->currentIndex(), 5);
    QCOMPARE(w().list("bt")->currentText(), QStringLiteral("9600"));
}

void TestExchange::secondCopyIsDecodedAgain()
{
    w().click("Command8");
    w().sio.incoming = bytes("01 03 02 00 FA 38 07");
    QTRY_COMPARE_WITH_TIMEOUT(w().text("CH1")->text(), QStringLiteral("25"), kPatience);
    w().text("CH1")->setText(QStringLiteral("x"));
    w().sio.incoming = bytes("01 03 02 00 FA 38 07");
    QTRY_COMPARE_WITH_TIMEOUT(w().text("CH1")->text(), QStringLiteral("25"), kPatience);
    QCOMPARE(w().monitor().count(QStringLiteral("接收: ")), 2);
}

void TestExchange::failedWriteIsNotLoggedAsSent()
{
    w().sio.failWrites = true;
    w().click("Command8");
    QCOMPARE(w().monitor(), QStringLiteral("发送失败: \n01 03 00 28 00 01 04 02\n"));
}

void TestExchange::staleBytesAreDiscardedBeforeWriting()
{
    // A late byte reaches the store just before the request; the reply that follows must not be
    // taken together with it.
    w().sio.incoming = bytes("AA");
    QTRY_VERIFY_WITH_TIMEOUT(w().sio.incoming.isEmpty(), kPatience);
    w().click("Command8");
    w().sio.incoming = bytes("01 03 02 00 FA 38 07");
    QTRY_COMPARE_WITH_TIMEOUT(w().text("CH1")->text(), QStringLiteral("25"), kPatience);
}

void TestExchange::clrThenRequest()
{
    w().click("Command23");
    w().click("Command8");
    QCOMPARE(w().monitor().section('\n', 0, 0), QStringLiteral(" 发送: "));
}

void TestExchange::monitorKeepsNewestLines()
{
    auto* monitor = w().control<QPlainTextEdit>("txtMonitor");
    const int logged = 3 * frmMain::kMonitorLines + 7;
    for (int i = 1; i <= logged; ++i) {
        w().window->AppendMonitor(QStringLiteral("line %1").arg(i));
        // The newest lines are always all there, and the box never grows past its bound.
        const int blocks = monitor->document()->blockCount();
        if (i >= frmMain::kMonitorLines)
            QVERIFY(blocks >= frmMain::kMonitorLines);
        QVERIFY(blocks <= frmMain::kMonitorLines + frmMain::kMonitorTrimLines);
    }
    // Whole old lines were dropped: the first line is a complete, consecutive entry, and the empty
    // line after the last CR LF is the last block.
    const QTextDocument* document = monitor->document();
    const int lines = document->blockCount() - 1;
    QCOMPARE(document->firstBlock().text(), QStringLiteral("line %1").arg(logged - lines + 1));
    QCOMPARE(document->lastBlock().previous().text(), QStringLiteral("line %1").arg(logged));
    QCOMPARE(document->lastBlock().text(), QString());
    QVERIFY(monitor->textCursor().atEnd());
    QVERIFY(!document->isUndoAvailable());
}

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
