// "工具 → 调试向导..." against simulated modules on one line, connected one after another as the
// window asks for them: a station already taken is skipped, two new modules at once are a
// collision nothing is written to, every module is a row of the table and of the CSV log, the
// report covers the line, and the run can be cancelled while it waits.

#include "sim/SimulatedLine.h"
#include "ui/CommissionWindow.h"
#include "ui/frmMainMenu.h"
#include "uitest.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

using namespace std::chrono_literals;
using namespace vx16t;
using namespace vx16t::test;

// Drives the commissioning window through its buttons, fields and signals, then checks the outcome
// in the simulated modules, the window's table and text, the CSV log and the HTML report. Each
// test starts from a fresh line and main window built in init(), with the port already open, and
// opens the commissioning window from the menu with a profile written into the temporary folder.
// The full run plays the technician: handlers on asked and recorded connect and disconnect
// simulated modules while the run goes on. The other tests cover a cancelled run, a log that
// cannot be written and a refused profile, and check that the modules or the line stay untouched.
class TestCommissionWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modulesOneAfterAnother();
    void cancelWhileWaiting();
    void unwritableLogStartsNothing();
    void refusedProfileTouchesNothing();

private:
    frmMainMenu& menu() { return *m_ui.window->findChild<frmMainMenu*>(); }
    QString writeFile(const QString& name, const QByteArray& text)
    {
        const QString path = m_ui.dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }
    // A file that cannot be opened gives an empty list, which the callers' row counts then catch.
    // Dropping empty parts keeps the final line break from counting as a row, so the size is the
    // header plus the module rows.
    QStringList logRows(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Three new modules at the factory station 1, none connected yet, and one already on the
    // line at station 11.
    std::unique_ptr<SimulatedLine> m_line;
    LineWindow m_ui;
};

void TestCommissionWindow::initTestCase()
{
    privateConfigHome();
    QVERIFY(m_ui.dir.isValid());
}

void TestCommissionWindow::init()
{
    clearSettings();
    m_line = std::make_unique<SimulatedLine>(std::vector<std::uint8_t>{1, 1, 1, 11}, 31);
    for (std::size_t i = 0; i < 4; ++i) {
        m_line->module(i).setDriftInterval(0ms);
        // The ids 200 to 203 follow the module index, so a row with 202 in the table, log or
        // report is module(2), whatever station it has been given.
        m_line->module(i).setRandomId(std::uint16_t(200 + i));
    }
    // These three share station 1, so they start off the line and a test connects them when it
    // needs them. Module 3 stays connected and keeps station 11 occupied.
    for (std::size_t i = 0; i < 3; ++i)
        m_line->module(i).setConnected(false);
    QString error = m_ui.makeOver(*m_line);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The tests rely on this open port: an accepted profile must close it, a refused one must
    // leave it open.
    error = m_ui.open("9600", "1");
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCommissionWindow::cleanup()
{
    // The window goes before the line it talks to.
    m_ui.reset();
    m_line.reset();
}

void TestCommissionWindow::modulesOneAfterAnother()
{
    // Type J reads back as 1 from a module, while an unwritten one still reads 0; the checks after
    // the run tell the two apart by this.
    const QString profile =
        writeFile("line.json", R"({"version":1,"types":["J","J","J","J","J","J","J","J"]})");
    CommissionWindow* window = menu().openCommissionWindow(profile);
    QVERIFY(window);
    QVERIFY(!m_ui.window->oComm()->PortOpen()); // the line is the commissioning window's
    window->setLookInterval(50ms);
    // Three modules from station 10 with 11 occupied: the first gets 10, and the next free station
    // is 12. The collision in the second round uses up no station, so the third round still gives
    // out 12.
    window->firstStation()->setValue(10);
    window->count()->setValue(3);
    const QString log = m_ui.dir.filePath("commissioning.csv");
    window->logPath()->setText(log);

    // What the technician connects at each request, and takes off when a module failed.
    const std::vector<std::vector<std::size_t>> connections{{0}, {1, 2}, {2}};
    std::vector<std::size_t> connected;
    // Requests count from 1, so request 2 takes connections[1] and puts modules 1 and 2 on the
    // line together, both answering at station 1. Module 2 comes back alone at request 3.
    QObject::connect(window, &CommissionWindow::asked, window, [&](int module, int) {
        QVERIFY(window->status().contains(QStringLiteral("请连接第 %1 个新模块").arg(module)));
        connected = connections.at(std::size_t(module - 1));
        for (std::size_t i : connected)
            m_line->module(i).setConnected(true);
    });
    // A module that succeeded stays connected at its new station. Those that failed must come off,
    // or both would still answer at station 1 when the next module is asked for.
    QObject::connect(window, &CommissionWindow::recorded, window, [&](const QString& result) {
        if (result == QLatin1String("ok"))
            return;
        QCOMPARE(window->status(), QStringLiteral("请断开这个模块。"));
        for (std::size_t i : connected)
            m_line->module(i).setConnected(false);
    });
    // The spy exists before the click, so a finish cannot slip past it.
    QSignalSpy finished(window, &CommissionWindow::finished);
    window->startButton()->click();
    QVERIFY(window->busy());
    QVERIFY(window->cancelButton()->isEnabled());
    QVERIFY(finished.wait(60000));
    QVERIFY2(window->status().contains("调试完成: 2 个模块成功, 1 个失败"),
             qPrintable(window->text()));

    QCOMPARE(m_line->module(0).activeConfig().station, 10);
    QCOMPARE(m_line->module(0).thermocoupleType(1), std::uint16_t(1));
    QCOMPARE(m_line->module(1).activeConfig().station, 1); // the collision: nothing written
    QCOMPARE(m_line->module(1).thermocoupleType(1), std::uint16_t(0));
    QCOMPARE(m_line->module(2).activeConfig().station, 12); // 11 was taken
    QCOMPARE(m_line->module(3).activeConfig().station, 11);
    QVERIFY2(window->text().contains("站 11 已有模块应答, 跳过"), qPrintable(window->text()));
    // Found by the one search up front, said with how long it took.
    QVERIFY2(window->text().contains(
                 QRegularExpression("搜索完成, 用时 [0-9.]+ 秒: 站 11 已有模块应答。")),
             qPrintable(window->text()));

    QTableWidget* table = window->table();
    QCOMPARE(table->rowCount(), 3);
    const auto cells = [table](int row) {
        QStringList fields;
        for (int column = 1; column < table->columnCount(); ++column)
            fields << table->item(row, column)->text();
        return fields;
    };
    // The comparison starts at column 1; the fields are random id, station, rate, profile, result
    // and a remark that is empty on success.
    QCOMPARE(cells(0), (QStringList{"200", "10", "9600", "line.json", "成功", ""}));
    // mid(1, 4) runs from station to result. The station is empty because a collision is given
    // none.
    QCOMPARE(cells(1).mid(1, 4), (QStringList{"", "9600", "line.json", "冲突"}));
    QCOMPARE(cells(2), (QStringList{"202", "12", "9600", "line.json", "成功", ""}));

    const QStringList rows = logRows(log);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QStringLiteral("time,random_id,station,baud,profile,result,failed"));
    // The time differs from run to run and is left out. The log writes the result as "ok" where
    // the table shows the translated word.
    QCOMPARE(rows[1].split(',').mid(1, 5), (QStringList{"200", "10", "9600", "line.json", "ok"}));
    QCOMPARE(rows[2].split(',').at(5), QStringLiteral("collision"));
    QCOMPARE(rows[3].split(',').mid(1, 5), (QStringList{"202", "12", "9600", "line.json", "ok"}));

    QVERIFY(window->reportButton()->isEnabled());
    const QString report = m_ui.dir.filePath("line.html");
    // The chooser answers with a fixed path, so the click writes the report without anyone picking
    // a file.
    window->setFileChooser([report] { return report; });
    window->reportButton()->click();
    QFile html(report);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    QVERIFY(text.contains("2 个模块成功, 1 个失败"));
    QVERIFY(text.contains("<td>202</td><td>12</td><td>9600</td><td>line.json</td><td>ok</td>"));
    window->close();
}

void TestCommissionWindow::cancelWhileWaiting()
{
    // Channel 8 alone names a type, so reading 0 there after the cancel shows that the profile was
    // not written.
    const QString profile = writeFile("types.json", R"({"version":1,"types":[null,null,null,)"
                                                    R"(null,null,null,null,"T"]})");
    CommissionWindow* window = menu().openCommissionWindow(profile);
    QVERIFY(window);
    window->setLookInterval(50ms);
    const QString log = m_ui.dir.filePath("cancelled.csv");
    window->logPath()->setText(log);
    QSignalSpy asked(window, &CommissionWindow::asked);
    QSignalSpy finished(window, &CommissionWindow::finished);
    window->startButton()->click();
    // Nothing here answers the request by connecting a module, so the run is still waiting when
    // the window is closed.
    QVERIFY(asked.wait(20000));
    window->close(); // refused while the run is under way: it is cancelled instead
    QVERIFY(window->isVisible());
    QVERIFY(finished.wait(20000));
    QVERIFY2(window->status().contains("已取消"), qPrintable(window->text()));
    QVERIFY(window->startButton()->isEnabled());
    QVERIFY(!window->reportButton()->isEnabled()); // no module, nothing to report
    QCOMPARE(window->table()->rowCount(), 0);
    QCOMPARE(logRows(log).size(), 1); // the header only
    for (std::size_t i = 0; i < 3; ++i)
        QCOMPARE(m_line->module(i).thermocoupleType(8), std::uint16_t(0));
    window->close();
}

void TestCommissionWindow::unwritableLogStartsNothing()
{
    // This profile is accepted, so the refusal below comes from the log path.
    CommissionWindow* window =
        menu().openCommissionWindow(writeFile("plain.json", R"({"version":1})"));
    QVERIFY(window);
    // Forgets the requests received so far, so that an empty list at the end means the start
    // button sent nothing.
    m_line->clearReceivedFrames();
    window->logPath()->setText(m_ui.dir.path()); // a folder
    window->startButton()->click();
    QVERIFY(!window->busy());
    QVERIFY2(window->status().contains("无法写入调试记录"), qPrintable(window->status()));
    QVERIFY(window->startButton()->isEnabled());
    QVERIFY(m_line->receivedFrames().isEmpty());
    window->close();
}

void TestCommissionWindow::refusedProfileTouchesNothing()
{
    m_line->clearReceivedFrames();
    // Version 2 is refused before a window exists: the call returns null and the reason arrives as
    // a single notice.
    QVERIFY(!menu().openCommissionWindow(writeFile("bad.json", R"({"version":2})")));
    QCOMPARE(m_ui.log.notices.size(), 1);
    QVERIFY2(m_ui.log.notices.first().text.contains("版本 2 不受支持"),
             qPrintable(m_ui.log.notices.first().text));
    // The main window keeps its port, unlike after an accepted profile.
    QVERIFY(m_ui.window->oComm()->PortOpen());
    QVERIFY(m_line->receivedFrames().isEmpty());
}

QTEST_MAIN(TestCommissionWindow)
#include "tst_commission.moc"
