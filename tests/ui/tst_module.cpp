// The window against the simulated module on a real pseudo-terminal: every button that sends,
// the frame the module received and the fields after its reply; an exception reply, split
// replies, the reply timing, late replies with presses that overlap them, presses served in
// order, a second client on the same line, and a module that vanishes while the port is open.

#include "protocol/catalogue.h"
#include "protocol/registers.h"
#include "serial/LineQueue.h"
#include "sim/SimulatedModule.h"
#include "uitest.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

namespace {

constexpr int kPatience = 8000; // ms: generous, for a busy machine under the sanitizers

// What the module reports in every row unless the row says otherwise (tenths of a degree).
constexpr std::array<std::int16_t, 8> kReported{253, 250, 5, -5, 0, 1000, 0, -2000}; // CH7 is open
constexpr std::array<std::int16_t, 8> kOffsets{-15, 5, 127, -128, 0, 10, 1, -1};
constexpr std::array<std::uint16_t, 8> kTypes{7, 6, 5, 4, 3, 2, 1, 0}; // N B E T S R J K
constexpr std::uint16_t kId = 4660;
constexpr std::int16_t kModuleTemp = 312;

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "name=value;name=value" into pairs.
QList<std::pair<QString, QString>> pairs(const QString& text)
{
    QList<std::pair<QString, QString>> list;
    for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf('=');
        list.append({item.left(eq), item.mid(eq + 1)});
    }
    return list;
}

} // namespace

class TestModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everySendingButton_data();
    void everySendingButton();
    void exceptionReply();
    void splitReply_data();
    void splitReply();
    void fieldsChangeAfterQuietGapAndTimer();
    void lateReplies_data();
    void lateReplies();
    void queuedPressesInOrder();
    void trendAndWindowShareTheLine();
    void floodHoldsTheNextRequest();
    void moduleVanishesWhileOpen();

private:
    void setFields(const QString& assignments);
    void checkFields(const QString& expected);
    int simValue(const QString& name) const;
    void prepareModule(const QString& setup);
    QString monitorText() const
    {
        return m_ui.window->findChild<QPlainTextEdit*>("txtMonitor")->toPlainText();
    }
    QString fieldText(const char* name) const
    {
        return m_ui.window->findChild<QLineEdit*>(name)->text();
    }
    void click(const char* name) const { m_ui.window->findChild<QPushButton*>(name)->click(); }

    std::unique_ptr<SimulatedModule> m_module;
    LineWindow m_ui;
};

void TestModule::initTestCase()
{
    privateConfigHome();
    QVERIFY(m_ui.dir.isValid());
}

void TestModule::init()
{
    clearSettings();
    m_module = std::make_unique<SimulatedModule>(7);
    m_module->setDriftInterval(0ms);
    for (int ch = 1; ch <= 8; ++ch) {
        const auto i = static_cast<std::size_t>(ch - 1);
        m_module->setOffset(ch, kOffsets[i]);
        m_module->setRawTemperature(ch, static_cast<std::int16_t>(kReported[i] - kOffsets[i]));
        QVERIFY(m_module->setThermocoupleType(ch, kTypes[i]));
    }
    m_module->setChannelOpen(7, true);
    m_module->setRandomId(kId);
    m_module->setModuleTemperature(kModuleTemp);
    QString error = m_ui.makeOver(*m_module);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = m_ui.open("9600", "1");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_ui.window->findChild<QPlainTextEdit*>("txtMonitor")->setPlainText(QString());
}

void TestModule::cleanup()
{
    m_ui.reset();
    m_module.reset();
}

void TestModule::setFields(const QString& assignments)
{
    for (const auto& [name, value] : pairs(assignments)) {
        QWidget* control = m_ui.window->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        if (auto* list = qobject_cast<QComboBox*>(control))
            list->setCurrentIndex(value.mid(1).toInt()); // "#index"
        else
            qobject_cast<QLineEdit*>(control)->setText(value);
    }
}

void TestModule::checkFields(const QString& expected)
{
    for (const auto& [name, value] : pairs(expected)) {
        QWidget* control = m_ui.window->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        if (auto* list = qobject_cast<QComboBox*>(control))
            QCOMPARE(QStringLiteral("#%1 %2").arg(list->currentIndex()).arg(list->currentText()),
                     QStringLiteral("#%1 %2")
                         .arg(value.mid(1).toInt())
                         .arg(list->itemText(value.mid(1).toInt())));
        else
            QCOMPARE(name + '=' + qobject_cast<QLineEdit*>(control)->text(), name + '=' + value);
    }
}

int TestModule::simValue(const QString& name) const
{
    const int channel = name.right(1).toInt();
    if (name == "station")
        return m_module->storedConfig().station;
    if (name == "activeStation")
        return m_module->activeConfig().station;
    if (name == "baud")
        return m_module->storedConfig().baudCode;
    if (name == "stop")
        return m_module->storedConfig().stopCode;
    if (name == "parity")
        return m_module->storedConfig().parityCode;
    if (name.startsWith("offset"))
        return m_module->offset(channel);
    if (name.startsWith("type"))
        return m_module->thermocoupleType(channel);
    qFatal("unknown module value %s", qPrintable(name));
}

// Values stored in the module's registers, as a write by Modbus would store them.
void TestModule::prepareModule(const QString& setup)
{
    const QHash<QString, std::uint16_t> registers{{"station", reg::kStation},
                                                  {"baud", reg::kBaudCode},
                                                  {"stop", reg::kStopCode},
                                                  {"parity", reg::kParityCode}};
    for (const auto& [name, value] : pairs(setup)) {
        QVERIFY2(registers.contains(name), qPrintable(name));
        QVERIFY(
            m_module->writeRegister(registers[name], static_cast<std::uint16_t>(value.toInt())));
    }
}

void TestModule::everySendingButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("setup");  // registers stored in the module first
    QTest::addColumn<QString>("fields"); // window fields set before the click ("#n": entry n)
    QTest::addColumn<QString>(
        "request"); // the command text the module must receive (CRC added here)
    QTest::addColumn<QString>("filled"); // window fields after the reply
    QTest::addColumn<QString>("stored"); // module values after the reply
    QTest::addColumn<QString>("logged"); // a further monitor line after the reply, if any

    QSet<QString> covered;
    const auto row = [&covered](const char* tag, const char* button, const char* setup,
                                const char* fields, const char* request, const char* filled,
                                const char* stored, const char* logged = "") {
        QTest::newRow(tag) << button << setup << fields << request << filled << stored << logged;
        covered << QString::fromLatin1(button);
    };

    // Module station address, line settings, identifier, restart
    row("read station", "Command20", "station=9", "", "01 03 00 1E 00 01", "fhGPRSaddr=9", "");
    row("write station", "Command21", "", "fhGPRSaddr=0", "01 06 00 1E 00 00", "", "station=1",
        "异常应答: 03 非法数据值"); // 0 is no station the module can take as its own
    row("write station 7", "Command21", "", "fhGPRSaddr=7", "01 06 00 1E 00 07", "", "station=7");
    row("read baud code", "Command7", "baud=6", "", "01 03 00 1F 00 01", "bt=#6", "");
    row("read baud code 43000", "Command7", "baud=8", "bt=#11", "01 03 00 1F 00 01", "bt=#5", "");
    row("read baud code 不支持", "Command7", "baud=1", "", "01 03 00 1F 00 01", "bt=#1", "");
    row("write baud code", "Command6", "", "bt=#11", "01 06 00 1F 00 0B", "", "baud=11");
    row("read stop code", "Command65", "stop=2", "usart_stop=#0", "01 03 00 22 00 01",
        "usart_stop=#2", "");
    row("write stop code", "Command64", "", "usart_stop=#1", "01 06 00 22 00 01", "", "stop=1");
    row("read parity code", "Command57", "parity=1", "", "01 03 00 23 00 01", "usart_PS=#1", "");
    row("write parity code", "Command60", "", "usart_PS=#2", "01 06 00 23 00 02", "", "parity=2");
    row("read identifier", "Command58", "", "", "01 03 00 21 00 01", "random_ID=4660", "");
    row("restart", "Command59", "station=5", "", "01 06 00 25 A5 5A", "", "activeStation=5");
    row("station from Slaveaddr", "Command58", "", "Slaveaddr=0", "00 03 00 21 00 01",
        "random_ID=4660", "");

    // Live temperatures: tenths, "错误" for an open channel
    row("read CH1", "Command8", "", "", "01 03 00 28 00 01", "CH1=25.3", "");
    row("read CH2", "Command9", "", "", "01 03 00 29 00 01", "CH2=25", "");
    row("read CH3", "Command10", "", "", "01 03 00 2A 00 01", "CH3=0.5", "");
    row("read CH4", "Command11", "", "", "01 03 00 2B 00 01", "CH4=-0.5", "");
    row("read CH5", "Command31", "", "", "01 03 00 2C 00 01", "CH5=0", "");
    row("read CH6", "Command30", "", "", "01 03 00 2D 00 01", "CH6=100", "");
    row("read CH7 open", "Command29", "", "", "01 03 00 2E 00 01", "CH7=错误", "");
    row("read CH8", "Command28", "", "", "01 03 00 2F 00 01", "CH8=-200", "");
    row("read all temperatures", "Command12", "", "", "00 03 00 28 00 08",
        "CH1=25.3;CH2=25;CH3=0.5;CH4=-0.5;CH5=0;CH6=100;CH7=错误;CH8=-200", "");

    // Offsets: reads, one-register writes, the block write
    row("read offset CH1", "Command2", "", "", "01 03 01 F4 00 01", "just1=-1.5", "");
    row("read offset CH2", "Command14", "", "", "01 03 01 F5 00 01", "just2=0.5", "");
    row("read offset CH3", "Command16", "", "", "01 03 01 F6 00 01", "just3=12.7", "");
    row("read offset CH4 at station 0", "Command18", "", "", "00 03 01 F7 00 01", "just4=-12.8",
        "");
    row("read offset CH5", "Command39", "", "", "01 03 01 F8 00 01", "just5=0", "");
    row("read offset CH6", "Command36", "", "", "01 03 01 F9 00 01", "just6=1", "");
    row("read offset CH7", "Command34", "", "", "01 03 01 FA 00 01", "just7=0.1", "");
    row("read offset CH8", "Command32", "", "", "01 03 01 FB 00 01", "just8=-0.1", "");
    row("read all offsets", "Command22", "", "", "01 03 01 F4 00 08",
        "just1=-1.5;just2=0.5;just3=12.7;just4=-12.8;just5=0;just6=1;just7=0.1;just8=-0.1", "");
    row("write offset CH1", "Command3", "", "just1=-1", "01 06 01 F4 FF F6", "just1=-1",
        "offset1=-10");
    row("write offset CH2", "Command13", "", "just2=1.5", "01 06 01 F5 00 0F", "", "offset2=15");
    row("write offset CH3", "Command15", "", "just3=12.7", "01 06 01 F6 00 7F", "", "offset3=127");
    row("write offset CH4", "Command17", "", "just4=-12.8", "01 06 01 F7 FF 80", "",
        "offset4=-128");
    row("write offset CH5", "Command38", "", "just5=0.25", "01 06 01 F8 00 02", "", "offset5=2");
    row("write offset CH6", "Command37", "", "just6=1.25", "01 06 01 F9 00 0C", "", "offset6=12");
    row("write offset CH7", "Command35", "", "just7=-0.25", "01 06 01 FA FF FE", "", "offset7=-2");
    row("write offset CH8", "Command33", "", "just8=0.1", "01 06 01 FB 00 01", "", "offset8=1");
    row("write all offsets", "Command19", "",
        "just1=0.1;just2=0.2;just3=0.3;just4=0.4;just5=0.5;just6=0.6;just7=0.7;just8=0.8",
        "01 10 01 F4 00 08 10 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08", "",
        "offset1=1;offset2=2;offset3=3;offset4=4;offset5=5;offset6=6;offset7=7;offset8=8");

    // Thermocouple types (hidden panel, clicked all the same)
    row("read type CH1", "Command27", "", "", "01 03 02 58 00 01", "Array_type_CH1=#7", "");
    row("read type CH2", "Command40", "", "", "01 03 02 59 00 01", "Array_type_CH2=#6", "");
    row("read type CH3", "Command42", "", "", "01 03 02 5A 00 01", "Array_type_CH3=#5", "");
    row("read type CH4", "Command44", "", "", "01 03 02 5B 00 01", "Array_type_CH4=#4", "");
    row("read type CH5", "Command46", "", "", "01 03 02 5C 00 01", "Array_type_CH5=#3", "");
    row("read type CH6", "Command48", "", "", "01 03 02 5D 00 01", "Array_type_CH6=#2", "");
    row("read type CH7", "Command50", "", "", "01 03 02 5E 00 01", "Array_type_CH7=#1", "");
    row("read type CH8", "Command52", "", "", "01 03 02 5F 00 01", "Array_type_CH8=#0", "");
    row("read all types", "Command54", "", "", "01 03 02 58 00 08",
        "Array_type_CH1=#7;Array_type_CH2=#6;Array_type_CH3=#5;Array_type_CH4=#4;"
        "Array_type_CH5=#3;Array_type_CH6=#2;Array_type_CH7=#1;Array_type_CH8=#0",
        "");
    row("write type CH1", "Command26", "", "Array_type_CH1=#3", "01 06 02 58 00 03", "", "type1=3");
    row("write type CH1 unchosen", "Command26", "", "", "01 06 02 58 00 FF", "", "type1=7",
        "异常应答: 03 非法数据值");
    row("write type CH2", "Command41", "", "Array_type_CH2=#0", "01 06 02 59 00 00", "", "type2=0");
    row("write type CH3", "Command43", "", "Array_type_CH3=#1", "01 06 02 5A 00 01", "", "type3=1");
    row("write type CH4", "Command45", "", "Array_type_CH4=#2", "01 06 02 5B 00 02", "", "type4=2");
    row("write type CH5", "Command47", "", "Array_type_CH5=#7", "01 06 02 5C 00 07", "", "type5=7");
    row("write type CH6", "Command49", "", "Array_type_CH6=#6", "01 06 02 5D 00 06", "", "type6=6");
    row("write type CH7", "Command51", "", "Array_type_CH7=#5", "01 06 02 5E 00 05", "", "type7=5");
    row("write type CH8", "Command53", "", "Array_type_CH8=#4", "01 06 02 5F 00 04", "", "type8=4");
    row("write all types", "Command55", "",
        "Array_type_CH1=#0;Array_type_CH2=#1;Array_type_CH3=#2;Array_type_CH4=#3;"
        "Array_type_CH5=#4;Array_type_CH6=#5;Array_type_CH7=#6;Array_type_CH8=#7",
        "01 10 02 58 00 08 10 00 00 00 01 00 02 00 03 00 04 00 05 00 06 00 07", "",
        "type1=0;type2=1;type3=2;type4=3;type5=4;type6=5;type7=6;type8=7");

    // Module temperature (hidden panel)
    row("read module temperature", "Command25", "", "", "01 03 00 05 00 01", "NtcTemp=31.2", "");

    // Every button of the request catalogue has its row.
    for (const Operation& op : Operations()) {
        const QString name =
            QString::fromUtf8(op.button.data(), static_cast<qsizetype>(op.button.size()));
        QVERIFY2(covered.contains(name), qPrintable(name + " has no row"));
    }
}

void TestModule::everySendingButton()
{
    QFETCH(QString, button);
    QFETCH(QString, setup);
    QFETCH(QString, fields);
    QFETCH(QString, request);
    QFETCH(QString, filled);
    QFETCH(QString, stored);
    QFETCH(QString, logged);

    prepareModule(setup);
    setFields(fields);
    auto* control = m_ui.window->findChild<QPushButton*>(button);
    QVERIFY(control);
    control->click();

    const QByteArray frame = withCrc(bytes(qPrintable(request)));
    QVERIFY(m_module->waitForFrames(1, std::chrono::milliseconds(kPatience)));
    QCOMPARE(hexText(m_module->receivedFrames().constFirst()), hexText(frame));

    QTRY_VERIFY_WITH_TIMEOUT(
        m_ui.window->findChild<QPlainTextEdit*>("txtMonitor")->toPlainText().contains("接收"),
        kPatience);
    checkFields(filled);
    for (const auto& [name, value] : pairs(stored))
        QCOMPARE(name + '=' + QString::number(simValue(name)), name + '=' + value);

    const QList<QByteArray> replies = m_module->sentReplies();
    QCOMPARE(replies.size(), 1);
    QString monitor =
        QStringLiteral("发送: \n%1\n接收: \n%2\n").arg(hexText(frame), hexText(replies[0]));
    if (!logged.isEmpty())
        monitor += logged + '\n';
    QCOMPARE(m_ui.window->findChild<QPlainTextEdit*>("txtMonitor")->toPlainText(), monitor);
    QVERIFY(m_ui.log.notices.isEmpty());
}

void TestModule::exceptionReply()
{
    SimulatedModule::Misbehaviour misbehave;
    misbehave.exceptionCode = 2;
    m_module->setMisbehaviour(misbehave);
    m_ui.window->findChild<QPushButton*>("Command8")->click();
    auto* monitor = m_ui.window->findChild<QPlainTextEdit*>("txtMonitor");
    QTRY_VERIFY_WITH_TIMEOUT(monitor->toPlainText().contains("接收"), kPatience);
    QCOMPARE(m_ui.window->findChild<QLineEdit*>("CH1")->text(), QStringLiteral(" "));
    QVERIFY(monitor->toPlainText().endsWith(
        QStringLiteral("接收: \n01 83 02 C0 F1\n异常应答: 02 非法数据地址\n")));
}

void TestModule::splitReply_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("taken");
    QTest::newRow("within the quiet gap: one reception") << 30 << true;
    QTest::newRow("after the reply timer fired: two bad receptions") << 1500 << false;
}

void TestModule::splitReply()
{
    QFETCH(int, gapMs);
    QFETCH(bool, taken);
    SimulatedModule::Misbehaviour misbehave;
    misbehave.splitGap = std::chrono::milliseconds(gapMs);
    m_module->setMisbehaviour(misbehave);
    m_ui.window->findChild<QPushButton*>("Command8")->click();
    auto* ch1 = m_ui.window->findChild<QLineEdit*>("CH1");
    if (taken) {
        QTRY_COMPARE_WITH_TIMEOUT(ch1->text(), QStringLiteral("25.3"), kPatience);
        return;
    }
    // Both halves arrive and are judged, one at a time, and neither fills the field.
    QTRY_COMPARE_WITH_TIMEOUT(m_module->sentReplies().size(), qsizetype{1}, kPatience);
    QTest::qWait(gapMs + 1500);
    QCOMPARE(ch1->text(), QStringLiteral(" "));
    QVERIFY(!m_ui.window->findChild<QPlainTextEdit*>("txtMonitor")->toPlainText().contains("接收"));
}

void TestModule::fieldsChangeAfterQuietGapAndTimer()
{
    std::atomic<std::int64_t> replyWritten{0};
    connect(
        m_module.get(), &SimulatedModule::replySent, m_module.get(),
        [&replyWritten](const QByteArray&) { replyWritten = steadyMs(); }, Qt::DirectConnection);
    auto* ch1 = m_ui.window->findChild<QLineEdit*>("CH1");
    m_ui.window->findChild<QPushButton*>("Command8")->click();
    QTRY_COMPARE_WITH_TIMEOUT(ch1->text(), QStringLiteral("25.3"), kPatience);
    const std::int64_t filledAfter = steadyMs() - replyWritten.load();
    // The quiet gap of more than 100 ms, then the 300 ms reply timer: never sooner than 400 ms
    // (less a millisecond of tick truncation, and some slack).
    QVERIFY2(replyWritten.load() > 0 && filledAfter >= 395,
             qPrintable(QString::number(filledAfter)));
    QVERIFY2(filledAfter < kPatience, qPrintable(QString::number(filledAfter)));
}

namespace {

// The monitor lines that end a request: its reply, its silence, a failed check or a stale reply.
int endsOfRequests(const QString& monitor)
{
    int ends = 0;
    for (const QString& line : monitor.split('\n')) {
        if (line.startsWith(QStringLiteral("接收: ")) || line == QStringLiteral("无应答") ||
            line.startsWith(QStringLiteral("应答校验错误")) ||
            line.startsWith(QStringLiteral("应答来得过早")))
            ++ends;
    }
    return ends;
}

} // namespace

void TestModule::lateReplies_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("pressedAfterMs");
    for (int late : {0, 300, 700, 1200}) {
        for (int after : {0, 50, 600, 900})
            QTest::addRow("late %d, CH2 pressed after %d ms", late, after) << late << after;
    }
}

void TestModule::lateReplies()
{
    // CH1 reads 25.3 and CH2 25. A module that answers late, and a second press while the first
    // waits: neither field ever shows the other's value, and each shows its own once its reply
    // has come within the reply time-out (669 ms at 9600 baud for these reads).
    QFETCH(int, lateMs);
    QFETCH(int, pressedAfterMs);
    SimulatedModule::Misbehaviour misbehave;
    misbehave.lateBy = std::chrono::milliseconds(lateMs);
    m_module->setMisbehaviour(misbehave);

    // Before its press a field shows "-"; from then on blank or its own value, nothing else.
    m_ui.window->findChild<QLineEdit*>("CH1")->setText(QStringLiteral("-"));
    m_ui.window->findChild<QLineEdit*>("CH2")->setText(QStringLiteral("-"));
    const auto fieldsShow = [this] {
        const QString ch1 = fieldText("CH1");
        const QString ch2 = fieldText("CH2");
        const bool right = (ch1 == "-" || ch1 == " " || ch1 == "25.3") &&
                           (ch2 == "-" || ch2 == " " || ch2 == "25");
        return right ? QString() : QStringLiteral("CH1=%1 CH2=%2").arg(ch1, ch2);
    };
    QElapsedTimer clock;
    clock.start();
    click("Command8");
    while (clock.elapsed() < pressedAfterMs) {
        QTest::qWait(5);
        QVERIFY2(fieldsShow().isEmpty(), qPrintable(fieldsShow()));
    }
    click("Command9");
    while (endsOfRequests(monitorText()) < 2 && clock.elapsed() < 3 * kPatience) {
        QTest::qWait(10);
        QVERIFY2(fieldsShow().isEmpty(), qPrintable(fieldsShow()));
    }
    QCOMPARE(endsOfRequests(monitorText()), 2);
    // A late reply comes in as stray and changes nothing.
    clock.restart();
    while (clock.elapsed() < lateMs + 500) {
        QTest::qWait(10);
        QVERIFY2(fieldsShow().isEmpty(), qPrintable(fieldsShow()));
    }
    QVERIFY(fieldText("CH1") != "-" && fieldText("CH2") != "-");

    const QString monitor = monitorText();
    const int blank =
        int(fieldText("CH1") == QLatin1String(" ")) + int(fieldText("CH2") == QLatin1String(" "));
    QCOMPARE(monitor.count(QStringLiteral("接收: ")), 2 - blank);
    QCOMPARE(monitor.count(QStringLiteral("发送: ")), 2);
    QVERIFY(m_ui.log.notices.isEmpty());
    if (lateMs <= 300) {
        QCOMPARE(fieldText("CH1"), QStringLiteral("25.3"));
        QCOMPARE(fieldText("CH2"), QStringLiteral("25"));
    }
    if (lateMs >= 1200) {
        // The first request is said to have no reply, once; its late reply comes as stray and
        // proves the module late (said once), so the second waits long enough for its own.
        QCOMPARE(fieldText("CH1"), QStringLiteral(" "));
        QCOMPARE(fieldText("CH2"), QStringLiteral("25"));
        QCOMPARE(monitor.count(QStringLiteral("无应答")), 1);
        QCOMPARE(monitor.count(QStringLiteral("收到无效数据: ")), 1);
        QCOMPARE(monitor.count(QStringLiteral("超时已加大到")), 1);
    }
    // The module got the requests one at a time, CH1 first.
    const QList<QByteArray> frames = m_module->receivedFrames();
    QCOMPARE(frames.size(), qsizetype{2});
    QCOMPARE(hexText(frames[0]), hexText(frameOf("01 03 00 28 00 01")));
    QCOMPARE(hexText(frames[1]), hexText(frameOf("01 03 00 29 00 01")));
}

void TestModule::queuedPressesInOrder()
{
    // Five presses at once: one after the other on the line, in the order pressed, each logged
    // with its own reply, and each field filled by its own request.
    const char* buttons[] = {"Command8", "Command9", "Command12", "Command2", "Command10"};
    for (const char* button : buttons)
        click(button);
    QTRY_COMPARE_WITH_TIMEOUT(monitorText().count(QStringLiteral("接收: ")), 5, 3 * kPatience);
    const QList<QByteArray> frames = m_module->receivedFrames();
    const QList<QByteArray> replies = m_module->sentReplies();
    const QStringList requests{"01 03 00 28 00 01", "01 03 00 29 00 01", "00 03 00 28 00 08",
                               "01 03 01 F4 00 01", "01 03 00 2A 00 01"};
    QCOMPARE(frames.size(), requests.size());
    QCOMPARE(replies.size(), requests.size());
    QString expected;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QCOMPARE(hexText(frames[i]), hexText(frameOf(qPrintable(requests[i]))));
        expected +=
            QStringLiteral("发送: \n%1\n接收: \n%2\n").arg(hexText(frames[i]), hexText(replies[i]));
    }
    QCOMPARE(monitorText(), expected);
    checkFields("CH1=25.3;CH2=25;CH3=0.5;CH4=-0.5;CH8=-200;just1=-1.5");
}

void TestModule::trendAndWindowShareTheLine()
{
    // A second client polls the eight temperatures on the window's line between two presses;
    // its reply ends at its expected length, reaches only it, and the window's replies reach
    // only the window.
    for (const char* field : {"CH3", "CH4", "CH5", "CH6", "CH7", "CH8"})
        m_ui.window->findChild<QLineEdit*>(field)->setText(QStringLiteral("x"));
    QObject trend;
    QList<Bytes> trendSaw;
    LineQueue::Request poll;
    poll.frame = FrameFromCommandText("01 03 00 28 00 08").value();
    poll.framing = LineQueue::Framing::ExpectedLength;
    poll.client = &trend;
    poll.done = [&trendSaw](const LineQueue::Reply& reply) {
        trendSaw << reply.bytes;
        return reply.outcome == LineQueue::Outcome::Reply;
    };

    click("Command8");
    m_ui.window->lineQueue()->submit(poll);
    click("Command9");
    QTRY_COMPARE_WITH_TIMEOUT(monitorText().count(QStringLiteral("接收: ")), 2, 3 * kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(trendSaw.size(), qsizetype{1}, kPatience);

    const QList<QByteArray> replies = m_module->sentReplies();
    QCOMPARE(replies.size(), qsizetype{3});
    QCOMPARE(trendSaw[0].size(), std::size_t{21});
    QCOMPARE(hexText(QByteArray(reinterpret_cast<const char*>(trendSaw[0].data()), 21)),
             hexText(replies[1]));
    checkFields("CH1=25.3;CH2=25;CH3=x;CH4=x;CH5=x;CH6=x;CH7=x;CH8=x");
    QVERIFY(!monitorText().contains(hexText(replies[1])));
    QCOMPARE(monitorText().count(QStringLiteral("发送: ")), 2);
}

void TestModule::floodHoldsTheNextRequest()
{
    // Bytes without a pause: the reception is cut where no reply can be that long and is not
    // decoded, and the next press waits until the line has been quiet for the reply time-out.
    SimulatedModule::Misbehaviour misbehave;
    misbehave.flood = true;
    m_module->setMisbehaviour(misbehave);
    QTest::qWait(200);
    click("Command8");
    // Cut at 256 bytes that came faster than a reply could: stale, or failing its check.
    QTRY_COMPARE_WITH_TIMEOUT(endsOfRequests(monitorText()), 1, kPatience);
    click("Command9");
    QTest::qWait(1500);
    QCOMPARE(monitorText().count(QStringLiteral("发送: ")), 1);
    QVERIFY(monitorText().contains(QStringLiteral("收到无效数据: ")));
    QCOMPARE(fieldText("CH1"), QStringLiteral(" "));
    QCOMPARE(fieldText("CH2"), QStringLiteral(" "));

    m_module->setMisbehaviour({});
    QTRY_COMPARE_WITH_TIMEOUT(fieldText("CH2"), QStringLiteral("25"), kPatience);
    QCOMPARE(monitorText().count(QStringLiteral("发送: ")), 2);
    QCOMPARE(fieldText("CH1"), QStringLiteral(" "));
}

void TestModule::moduleVanishesWhileOpen()
{
    m_module->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_ui.log.notices.isEmpty(), kPatience);
    QTest::qWait(300); // no second message follows
    QCOMPARE(m_ui.log.texts(), QStringList{QStringLiteral("串口已断开，请检查连接")});
    QCOMPARE(m_ui.log.notices[0].icon, QMessageBox::Information);
    QVERIFY(!m_ui.window->oComm()->PortOpen());
    for (const char* name : {"ComboPort", "cmdOpenPort", "Combt", "StopBit", "Parity", "Command1"})
        QVERIFY2(m_ui.window->findChild<QWidget*>(name)->isEnabled(), name);
    QVERIFY(!m_ui.window->findChild<QWidget*>("cmdClosePort")->isEnabled());
    QVERIFY(m_ui.window->findChild<QPlainTextEdit*>("txtMonitor")
                ->toPlainText()
                .contains("串口已断开"));
    // A request now meets a closed port.
    m_ui.window->findChild<QPushButton*>("Command8")->click();
    QCOMPARE(m_ui.log.notices.last().text, QStringLiteral("串口未打开!"));
}

QTEST_MAIN(TestModule)
#include "tst_module.moc"
