// The exchange with the serial library faked at its boundary: what is written and logged, when a
// reply fills the fields (after the quiet gap and the reply timer), the one line that says a reply
// failed its check, came too early or did not come, stray bytes, presses that wait their turn,
// exception replies, failed writes, and the monitor's bounded tail.

#include "uitest.h"

#include <QElapsedTimer>
#include <QRegularExpression>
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
    void badReplyIsSaidInOneLine_data();
    void badReplyIsSaidInOneLine();
    void exceptionReplyFillsNothing();
    void codeOutsideTheListIsInvalidData();
    void decodedBaudCode43000EndsOn9600();
    void unaskedCopyIsStray();
    void failedWriteIsNotLoggedAsSent();
    void staleBytesAreDiscardedBeforeWriting();
    void staleReplyIsNotDecoded();
    void replyAtOnceInStepIsTaken();
    void noReplyIsSaidOnce();
    void lateReplyAfterTimeOutIsStray();
    void lineStaysQuietAfterTimeOut();
    void pressesWaitTheirTurn();
    void silenceBeforeEachRequest();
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
    w().answer(bytes("01 03 02 00 FA 38 07"));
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

void TestExchange::badReplyIsSaidInOneLine_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("one byte changed") << bytes("01 03 02 00 FB 38 07");
    QTest::newRow("a single stray byte") << bytes("01");
    QTest::newRow("reply and trailing noise") << bytes("01 03 02 00 FA 38 07 55");
}

void TestExchange::badReplyIsSaidInOneLine()
{
    QFETCH(QByteArray, reply);
    w().click("Command8");
    const QString monitorAfterSend = w().monitor();
    w().answer(reply);
    QTRY_COMPARE_WITH_TIMEOUT(w().window->RxFrame().size(), static_cast<std::size_t>(reply.size()),
                              kPatience);
    QCOMPARE(w().text("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(w().monitor(),
             monitorAfterSend + QStringLiteral("应答校验错误: ") + hexText(reply) + '\n');
    QVERIFY(w().log.notices.isEmpty());
}

void TestExchange::exceptionReplyFillsNothing()
{
    w().click("Command8");
    w().answer(bytes("01 83 02 C0 F1"));
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("接收")), kPatience);
    QCOMPARE(w().text("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(w().monitor(), QStringLiteral("发送: \n01 03 00 28 00 01 04 02\n"
                                           "接收: \n01 83 02 C0 F1\n"
                                           "异常应答: 02 非法数据地址\n"));
}

void TestExchange::codeOutsideTheListIsInvalidData()
{
    // Stop code 3: the module's list has 0..2. The list shows no code from it; the monitor says
    // the reply is invalid instead of logging it as received.
    w().list("usart_stop")->setCurrentIndex(1);
    w().click("Command65");
    const int shown = w().list("usart_stop")->currentIndex();
    const QByteArray reply = frameOf("01 03 02 00 03");
    w().answer(reply);
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("无效数据")), kPatience);
    QCOMPARE(w().list("usart_stop")->currentIndex(), shown);
    QVERIFY(w().monitor().endsWith(QStringLiteral("收到无效数据: ") + hexText(reply) + '\n'));
    QVERIFY(!w().monitor().contains(QStringLiteral("接收")));
}

void TestExchange::decodedBaudCode43000EndsOn9600()
{
    w().list("bt")->setCurrentIndex(11);
    w().click("Command7");
    QCOMPARE(w().list("bt")->currentIndex(), 11); // the read blanks nothing
    w().answer(frameOf("01 03 02 00 08"));
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("接收")), kPatience);
    QCOMPARE(w().list("bt")->currentIndex(), 5);
    QCOMPARE(w().list("bt")->currentText(), QStringLiteral("9600"));
}

void TestExchange::unaskedCopyIsStray()
{
    // A frame that no request on the line asked for fills nothing, however good its CRC: it may
    // be another module's or an earlier request's.
    w().click("Command8");
    w().answer(bytes("01 03 02 00 FA 38 07"));
    QTRY_COMPARE_WITH_TIMEOUT(w().text("CH1")->text(), QStringLiteral("25"), kPatience);
    w().text("CH1")->setText(QStringLiteral("x"));
    w().sio.incoming = bytes("01 03 02 00 FA 38 07");
    QTRY_VERIFY_WITH_TIMEOUT(
        w().monitor().endsWith(QStringLiteral("收到无效数据: 01 03 02 00 FA 38 07\n")), kPatience);
    QCOMPARE(w().text("CH1")->text(), QStringLiteral("x"));
    QCOMPARE(w().monitor().count(QStringLiteral("接收: ")), 1);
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
    QTRY_COMPARE_WITH_TIMEOUT(w().sio.writes.size(), qsizetype{1}, kPatience);
    w().answer(bytes("01 03 02 00 FA 38 07"));
    QTRY_COMPARE_WITH_TIMEOUT(w().text("CH1")->text(), QStringLiteral("25"), kPatience);
    // The late byte is logged, never taken into the reply.
    QVERIFY(w().monitor().startsWith(QStringLiteral("收到无效数据: AA\n发送: \n")));
}

void TestExchange::staleReplyIsNotDecoded()
{
    // A first request gets no reply; its reply comes late, as stray bytes during the quiet after
    // it. So a module may still be answering older requests when the next one goes out.
    w().click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("无应答")), kPatience);
    w().sio.incoming = bytes("01 03 02 00 FA 38 07");
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("收到无效数据")), kPatience);
    QTest::qWait(800); // the quiet owed after the time-out passes
    // The reply is there at the very tick of the write: request (8 bytes) and reply (7) take
    // 15.6 ms at 9600 baud, so these bytes were on their way before the request.
    const std::uint32_t tick = w().ticks.now();
    w().ticks.held = tick;
    w().click("Command8");
    w().sio.incoming = bytes("01 03 02 00 FB F9 C7");
    QTRY_VERIFY_WITH_TIMEOUT(w().sio.incoming.isEmpty(), kPatience);
    QTest::qWait(60);            // the poll after the one that read the bytes
    w().ticks.held = tick + 200; // the quiet gap passes
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("应答来得过早")), kPatience);
    QVERIFY(w().monitor().endsWith(QStringLiteral("发送: \n01 03 00 28 00 01 04 02\n"
                                                  "应答来得过早，已丢弃: 01 03 02 00 FB F9 C7\n")));
    QCOMPARE(w().text("CH1")->text(), QStringLiteral(" "));
    w().ticks.held.reset();
}

void TestExchange::replyAtOnceInStepIsTaken()
{
    // Nothing earlier may still be answered: a reply at the very tick of the write is this
    // request's, as from a peer that has no wire behind it.
    const std::uint32_t tick = w().ticks.now();
    w().ticks.held = tick;
    w().click("Command8");
    w().sio.incoming = bytes("01 03 02 00 FA 38 07");
    QTRY_VERIFY_WITH_TIMEOUT(w().sio.incoming.isEmpty(), kPatience);
    QTest::qWait(60);
    w().ticks.held = tick + 200;
    QTRY_COMPARE_WITH_TIMEOUT(w().text("CH1")->text(), QStringLiteral("25"), kPatience);
    QVERIFY(!w().monitor().contains(QStringLiteral("应答来得过早")));
    w().ticks.held.reset();
}

void TestExchange::noReplyIsSaidOnce()
{
    w().click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("无应答")), kPatience);
    QTest::qWait(1500); // well past a second time-out and the quiet time
    QCOMPARE(w().monitor(), QStringLiteral("发送: \n01 03 00 28 00 01 04 02\n无应答\n"));
    QCOMPARE(w().text("CH1")->text(), QStringLiteral(" "));
    QVERIFY(w().log.notices.isEmpty());
}

void TestExchange::lateReplyAfterTimeOutIsStray()
{
    w().click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("无应答")), kPatience);
    w().sio.incoming = bytes("01 03 02 00 FA 38 07");
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("收到无效数据")), kPatience);
    QTest::qWait(500); // the reply timer's time and more: nothing decodes it later
    // The late reply proves the module late: the longer time-out is said once, before the bytes.
    const QRegularExpression expected(
        QStringLiteral("^发送: \n01 03 00 28 00 01 04 02\n无应答\n"
                       "模块应答比超时晚约 \\d+ ms，超时已加大到 \\d+00 ms\n"
                       "收到无效数据: 01 03 02 00 FA 38 07\n$"));
    QVERIFY2(expected.match(w().monitor()).hasMatch(), qPrintable(w().monitor()));
    QCOMPARE(w().text("CH1")->text(), QStringLiteral(" "));
}

void TestExchange::lineStaysQuietAfterTimeOut()
{
    // 9600 baud, 8 + 7 bytes: the reply time-out is 669 ms; the line must be quiet that long
    // after the time-out, and after any byte in that time, before the next request goes out.
    const Bytes ch2{0x01, 0x03, 0x00, 0x29, 0x00, 0x01, 0x55, 0xC2};
    const auto timeout = LineQueue::ReplyTimeout(ch2, LineQueue::Framing::QuietGap, 9600);
    QCOMPARE(timeout, std::chrono::milliseconds(669));
    w().click("Command8");
    QTRY_VERIFY_WITH_TIMEOUT(w().monitor().contains(QStringLiteral("无应答")), kPatience);
    QElapsedTimer sinceTimeOut;
    sinceTimeOut.start();
    w().click("Command9");
    QCOMPARE(w().sio.writes.size(), qsizetype{1});
    QCOMPARE(w().text("CH2")->text(), QStringLiteral(" ")); // blanked at the press
    QTest::qWait(300);
    w().sio.incoming = bytes("55");
    QElapsedTimer sinceStray;
    sinceStray.start();
    QTRY_COMPARE_WITH_TIMEOUT(w().sio.writes.size(), qsizetype{2}, kPatience);
    QVERIFY2(sinceStray.elapsed() >= timeout.count() - 20,
             qPrintable(QString::number(sinceStray.elapsed())));
    QVERIFY(sinceTimeOut.elapsed() >= 300 + timeout.count() - 20);
    QCOMPARE(w().sio.writes[1], bytes("01 03 00 29 00 01 55 C2"));
    const QRegularExpression expected(
        QStringLiteral("无应答\n模块应答比超时晚约 \\d+ ms，超时已加大到 \\d+ ms\n"
                       "收到无效数据: 55\n发送: \n01 03 00 29 00 01 55 C2\n"));
    QVERIFY2(expected.match(w().monitor()).hasMatch(), qPrintable(w().monitor()));
}

void TestExchange::pressesWaitTheirTurn()
{
    // Three presses at once: one frame on the line at a time, in the order pressed, and each
    // reply fills only its own request's field.
    w().click("Command8");  // CH1
    w().click("Command9");  // CH2
    w().click("Command10"); // CH3
    QCOMPARE(w().sio.writes.size(), qsizetype{1});
    for (const char* field : {"CH1", "CH2", "CH3"})
        QCOMPARE(w().text(field)->text(), QStringLiteral(" "));
    const QList<QByteArray> requests{bytes("01 03 00 28 00 01 04 02"),
                                     bytes("01 03 00 29 00 01 55 C2"),
                                     frameOf("01 03 00 2A 00 01")};
    const QList<QByteArray> replies{frameOf("01 03 02 00 0A"), frameOf("01 03 02 00 14"),
                                    frameOf("01 03 02 00 1E")};
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(w().sio.writes.size(), i + 1, kPatience);
        QCOMPARE(w().sio.writes[i], requests[i]);
        QCOMPARE(w().window->PendingRequest(), QList<int>({2, 3, 4})[i]);
        w().answer(replies[i]);
    }
    QTRY_COMPARE_WITH_TIMEOUT(w().text("CH3")->text(), QStringLiteral("3"), kPatience);
    QCOMPARE(w().text("CH1")->text(), QStringLiteral("1"));
    QCOMPARE(w().text("CH2")->text(), QStringLiteral("2"));
    QCOMPARE(w().monitor().count(QStringLiteral("接收: ")), 3);
}

void TestExchange::silenceBeforeEachRequest()
{
    // At 300 baud 3.5 characters of 11 bits take 128.3 ms: a press right after a byte came in
    // waits that long from the byte before its frame goes out.
    w().click("cmdClosePort");
    w().open("300");
    QVERIFY(w().window->oComm()->PortOpen());
    w().sio.incoming = bytes("AA");
    QTRY_VERIFY_WITH_TIMEOUT(w().sio.incoming.isEmpty(), kPatience);
    QElapsedTimer sinceByte;
    sinceByte.start();
    w().click("Command8");
    QVERIFY(w().sio.writes.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(w().sio.writes.size(), qsizetype{1}, kPatience);
    QVERIFY2(sinceByte.elapsed() >= 129 - 50,
             qPrintable(QString::number(sinceByte.elapsed()))); // less one poll
    QVERIFY(w().monitor().startsWith(QStringLiteral("收到无效数据: AA\n发送: \n")));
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
