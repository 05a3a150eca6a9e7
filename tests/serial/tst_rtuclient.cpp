// The expected-length client on a real pseudo-terminal, against a far end that answers on
// a script: the quiet line before each request, cleared input, and replies too soon to be their
// request's.

#include "protocol/modbus.h"
#include "ptypeer.h"
#include "serial/rtuclient.h"

#include <QTest>
#include <chrono>
#include <poll.h>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;
using vx16t::Bytes;
using vx16t::Exchange;
using vx16t::LineEvent;
using vx16t::LineSettings;
using vx16t::RtuClient;

namespace {

Bytes framed(const char* text)
{
    return vx16t::FrameFromCommandText(text).value();
}

// Station 1 reads the eight temperatures; 21 bytes come back.
const Bytes kRequest = framed("01 03 00 28 00 08");
const Bytes kOwnReply = framed("01 03 10 00 FD 00 FA FF FB F8 00 03 E8 7F FF 80 00 00 01");
const Bytes kOlderReply = framed("01 03 10 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08");

QByteArray bytesOf(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The far end's side of the script, run on a thread of its own while the client blocks.
class Peer {
public:
    explicit Peer(const vx16t::test::PtyPeer& pty) : m_fd(pty.fd()) {}

    // Blocks until `count` bytes came (true) or the time is up.
    bool read(std::size_t count, milliseconds timeout = 5000ms)
    {
        const auto deadline = steady_clock::now() + timeout;
        std::size_t got = 0;
        while (got < count && steady_clock::now() < deadline) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                char buffer[256];
                const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, count - got));
                if (n > 0)
                    got += std::size_t(n);
            }
        }
        m_lastRead = steady_clock::now();
        return got == count;
    }
    void write(const Bytes& bytes)
    {
        (void)!::write(m_fd, bytes.data(), bytes.size());
        m_lastWrite = steady_clock::now();
    }
    steady_clock::time_point lastRead() const { return m_lastRead; }
    steady_clock::time_point lastWrite() const { return m_lastWrite; }

private:
    int m_fd;
    steady_clock::time_point m_lastRead;
    steady_clock::time_point m_lastWrite;
};

} // namespace

class TestRtuClient : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void replyTooSoonIsDroppedOnlyWhenItMayBeOlder_data();
    void replyTooSoonIsDroppedOnlyWhenItMayBeOlder();
    void lateReplyAfterATimeOutIsNotTakenForTheNext();
    void silenceBeforeEachRequest();
    void bytesBetweenExchangesAreDropped();
    void settleAfterOpenDropsWhatCameBefore();
    void secondAnswerIsCollected();
    void waitsBelowAMillisecondAreNotRoundedUp();
    void lineSettingsText_data();
    void lineSettingsText();

private:
    void open(qint32 baud);
    std::unique_ptr<vx16t::test::PtyPeer> m_pty;
    RtuClient m_client;
    QList<QPair<LineEvent, Bytes>> m_log;
};

void TestRtuClient::init()
{
    m_pty = std::make_unique<vx16t::test::PtyPeer>();
    QVERIFY(m_pty->isValid());
    m_log.clear();
    m_client.setFrameLog([this](LineEvent event, const Bytes& bytes) {
        m_log.append({event, bytes});
    });
}

void TestRtuClient::cleanup()
{
    m_client.close();
    m_pty.reset();
}

void TestRtuClient::open(qint32 baud)
{
    QString error;
    QVERIFY2(m_client.open(m_pty->slavePath(), LineSettings{baud}, &error), qPrintable(error));
    QVERIFY(m_client.settleAfterOpen(1000ms));
}

void TestRtuClient::replyTooSoonIsDroppedOnlyWhenItMayBeOlder_data()
{
    QTest::addColumn<bool>("wireTime");
    QTest::addColumn<bool>("earlierUnanswered");
    QTest::addColumn<bool>("dropped");
    // A reply at once is an older request's only when one may still be answered and the line's
    // bytes take time; a peer on a pseudo-terminal or behind a gateway answers at once.
    QTest::newRow("no wire time, in step") << false << false << false;
    QTest::newRow("no wire time, after a time-out") << false << true << false;
    QTest::newRow("wire time, in step") << true << false << false;
    QTest::newRow("wire time, after a time-out") << true << true << true;
}

void TestRtuClient::replyTooSoonIsDroppedOnlyWhenItMayBeOlder()
{
    // At 300 baud request and reply take 29 * 10 / 300 s = 967 ms on the line: a reply at once
    // was on its way before the request. The slow rate leaves the client most of a second to
    // read the early reply even on a loaded machine; the own one comes well after that time.
    QFETCH(bool, wireTime);
    QFETCH(bool, earlierUnanswered);
    QFETCH(bool, dropped);
    open(300);
    m_client.setWireTime(wireTime);
    Peer peer(*m_pty);
    std::thread far([&] {
        if (earlierUnanswered && !peer.read(kRequest.size())) // left unanswered
            return;
        if (!peer.read(kRequest.size()))
            return;
        peer.write(kOlderReply);
        std::this_thread::sleep_until(peer.lastRead() + 1300ms);
        peer.write(kOwnReply);
    });
    if (earlierUnanswered) // a short time-out: its quiet owed does not prove the line in step
        QCOMPARE(m_client.transact(kRequest, 50ms).outcome, Exchange::Outcome::TimedOut);
    QCOMPARE(m_client.inStep(), !earlierUnanswered);
    const Exchange exchange = m_client.transact(kRequest, 3000ms);
    far.join();
    QCOMPARE(exchange.outcome, Exchange::Outcome::Complete);
    QCOMPARE(bytesOf(exchange.reply), bytesOf(dropped ? kOwnReply : kOlderReply));
    QCOMPARE(exchange.earlyReplies, dropped ? 1 : 0);
    QCOMPARE(m_log.contains({LineEvent::Stray, kOlderReply}), dropped);
}

void TestRtuClient::lateReplyAfterATimeOutIsNotTakenForTheNext()
{
    // The late reply comes half a time-out after the first exchange gave up (its time-out and
    // 30 ms of wire time at 9600), while the second one still waits for a quiet line: half a
    // second either side, so that neither a slow client nor a slow far end crosses a boundary.
    constexpr milliseconds timeout = 1000ms;
    open(9600);
    Peer peer(*m_pty);
    steady_clock::duration quietBeforeSecond{};
    std::thread far([&] {
        if (!peer.read(kRequest.size()))
            return;
        std::this_thread::sleep_until(peer.lastRead() + timeout + timeout / 2);
        peer.write(kOlderReply);
        if (!peer.read(kRequest.size()))
            return;
        quietBeforeSecond = peer.lastRead() - peer.lastWrite();
        std::this_thread::sleep_until(peer.lastRead() + 40ms);
        peer.write(kOwnReply);
    });
    const Exchange first = m_client.transact(kRequest, timeout);
    const Exchange second = m_client.transact(kRequest, timeout);
    far.join();
    QCOMPARE(first.outcome, Exchange::Outcome::TimedOut);
    QCOMPARE(second.outcome, Exchange::Outcome::Complete);
    QCOMPARE(bytesOf(second.reply), bytesOf(kOwnReply));
    QVERIFY(m_log.contains({LineEvent::Stray, kOlderReply}));
    // The line was quiet for the reply time-out after the late reply.
    QVERIFY2(quietBeforeSecond >= timeout,
             qPrintable(QString::number(duration_cast<milliseconds>(quietBeforeSecond).count())));
}

void TestRtuClient::silenceBeforeEachRequest()
{
    open(9600);
    Peer peer(*m_pty);
    steady_clock::duration silence{};
    std::thread far([&] {
        if (!peer.read(kRequest.size()))
            return;
        std::this_thread::sleep_until(peer.lastRead() + 40ms);
        peer.write(kOwnReply);
        if (!peer.read(kRequest.size()))
            return;
        silence = peer.lastRead() - peer.lastWrite();
        std::this_thread::sleep_until(peer.lastRead() + 40ms);
        peer.write(kOwnReply);
    });
    QCOMPARE(m_client.transact(kRequest, 500ms).outcome, Exchange::Outcome::Complete);
    QCOMPARE(m_client.transact(kRequest, 500ms).outcome, Exchange::Outcome::Complete);
    far.join();
    // 3.5 characters of 11 bits at 9600: 4010 us.
    QVERIFY2(silence >= vx16t::InterFrameSilence(9600),
             qPrintable(QString::number(duration_cast<microseconds>(silence).count())));
}

void TestRtuClient::bytesBetweenExchangesAreDropped()
{
    open(9600);
    Peer peer(*m_pty);
    const Bytes noise{0xFF, 0x01, 0x03};
    std::thread far([&] {
        if (!peer.read(kRequest.size()))
            return;
        std::this_thread::sleep_until(peer.lastRead() + 40ms);
        // The noise right behind the reply, in the same write: it is there before the client
        // looks for a quiet line, however late this thread would run a write of its own.
        Bytes replyAndNoise = kOwnReply;
        replyAndNoise.insert(replyAndNoise.end(), noise.begin(), noise.end());
        peer.write(replyAndNoise);
        if (!peer.read(kRequest.size()))
            return;
        std::this_thread::sleep_until(peer.lastRead() + 40ms);
        peer.write(kOwnReply);
    });
    QCOMPARE(bytesOf(m_client.transact(kRequest, 500ms).reply), bytesOf(kOwnReply));
    const Exchange second = m_client.transact(kRequest, 500ms);
    far.join();
    QCOMPARE(second.outcome, Exchange::Outcome::Complete);
    QCOMPARE(bytesOf(second.reply), bytesOf(kOwnReply));
    QVERIFY(m_log.contains({LineEvent::Stray, noise}));
}

void TestRtuClient::settleAfterOpenDropsWhatCameBefore()
{
    QString error;
    QVERIFY2(m_client.open(m_pty->slavePath(), LineSettings{9600}, &error), qPrintable(error));
    Peer peer(*m_pty);
    peer.write(kOlderReply);
    QVERIFY(m_client.settleAfterOpen(1000ms));
    std::thread far([&] {
        if (!peer.read(kRequest.size()))
            return;
        std::this_thread::sleep_until(peer.lastRead() + 40ms);
        peer.write(kOwnReply);
    });
    const Exchange exchange = m_client.transact(kRequest, 500ms);
    far.join();
    QCOMPARE(bytesOf(exchange.reply), bytesOf(kOwnReply));
    QCOMPARE(m_log.value(0).first, LineEvent::Stray);
}

void TestRtuClient::secondAnswerIsCollected()
{
    // Two modules at one station, the second a little after the first: the reply ends at its
    // length, and what follows before the line falls quiet is the second answer.
    open(9600);
    Peer peer(*m_pty);
    std::thread far([&] {
        if (!peer.read(kRequest.size()))
            return;
        std::this_thread::sleep_until(peer.lastRead() + 40ms);
        peer.write(kOwnReply);
        std::this_thread::sleep_for(1ms);
        peer.write(kOlderReply);
    });
    const Exchange exchange = m_client.transact(kRequest, 500ms);
    // A quiet of 250 ms to end the collection, not the 4 ms of the line: the far end writes the
    // second answer on a thread of its own, which a loaded machine may run late.
    const Bytes second = m_client.collectUntilQuiet(250ms, 1000ms);
    far.join();
    QCOMPARE(bytesOf(exchange.reply), bytesOf(kOwnReply));
    QCOMPARE(bytesOf(second), bytesOf(kOlderReply));
    QVERIFY(m_log.contains({LineEvent::Received, kOlderReply}));
    // On a quiet line there is nothing more.
    QVERIFY(m_client.collectUntilQuiet(vx16t::InterFrameSilence(9600), 500ms).empty());
}

void TestRtuClient::lineSettingsText_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QSerialPort::StopBits>("stop");
    QTest::addColumn<QSerialPort::Parity>("parity");
    QTest::addColumn<QString>("text");
    QTest::newRow("8N1") << 9600 << QSerialPort::OneStop << QSerialPort::NoParity << "9600 8N1";
    QTest::newRow("8E2") << 19200 << QSerialPort::TwoStop << QSerialPort::EvenParity << "19200 8E2";
    QTest::newRow("8O1.5") << 4800 << QSerialPort::OneAndHalfStop << QSerialPort::OddParity
                           << "4800 8O1.5";
}

void TestRtuClient::lineSettingsText()
{
    QFETCH(int, baud);
    QFETCH(QSerialPort::StopBits, stop);
    QFETCH(QSerialPort::Parity, parity);
    QFETCH(QString, text);
    vx16t::LineSettings line;
    line.baud = baud;
    line.stopBits = stop;
    line.parity = parity;
    QCOMPARE(vx16t::LineSettingsText(line), text);
}

QTEST_GUILESS_MAIN(TestRtuClient)
void TestRtuClient::waitsBelowAMillisecondAreNotRoundedUp()
{
    // At 115200 baud a millisecond is eleven characters: a wait of 200 us on a quiet line must
    // not become one of 1 ms. Rounded up, 100 such waits would take at least 100 ms; kept, about
    // 20 ms. The bound leaves room for a loaded machine.
    vx16t::Line::Opened opened = vx16t::Line::open(m_pty->slavePath());
    QVERIFY2(opened.line, qPrintable(opened.reason));
    constexpr int kWaits = 100;
    const auto start = steady_clock::now();
    for (int i = 0; i < kWaits; ++i)
        QVERIFY(!opened.line->waitForInput(200us));
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
    QVERIFY2(took < 70ms, qPrintable(QString::number(took.count())));

    // Bytes that come are still seen within such a wait's loop.
    Peer peer(*m_pty);
    peer.write(kOwnReply);
    bool seen = false;
    for (int i = 0; i < 5000 && !seen; ++i)
        seen = opened.line->waitForInput(200us);
    QVERIFY(seen);
}

#include "tst_rtuclient.moc"
