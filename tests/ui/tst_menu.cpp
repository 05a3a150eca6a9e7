// The menu bar above the described window: its menus, all functions shown and hidden again,
// monitor lines with their time, and the monitor saved to a file.

#include "serial/settingsfile.h"
#include "ui/frmMainMenu.h"
#include "ui/frmMainTrend.h"
#include "uitest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace vx16t;
using namespace vx16t::test;

// Builds the described window with the test helper Window, works its menu bar and reads the effect
// back from the controls, the bytes recorded in sio.writes, the monitor text or a saved file.
// Apart from statusText, which calls a static function on a plain struct, every test makes its own
// window, and init() clears the settings before it. Two tests build a second window: one as an
// untouched reference for size and pixels, the other to show that a choice outlives the first
// window. The metatype declared here lets an optional screen travel through a test data column.
Q_DECLARE_METATYPE(std::optional<vx16t::ScreenArea>)

class TestMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        privateConfigHome();
        // The window's settings file is named after the program; this test plays the tool.
        QCoreApplication::setApplicationName(QString::fromLatin1(settings::kDesktopTool));
    }
    // QTest runs this before every test function and again before each data row, so the
    // all-functions choice stored by one row does not widen the window of the next.
    void init() { clearSettings(); }

    void menusAboveTheWindow();
    void shortcuts_data();
    void shortcuts();
    void noShortcutIsAnEditingKey();
    void altLetterOpensItsMenu();
    void statusText_data();
    void statusText();
    void statusFollowsThePort();
    void allFunctionsShowsTheHiddenPanels();
    void allFunctionsOffIsTheDescribedWindow_data();
    void allFunctionsOffIsTheDescribedWindow();
    void allFunctionsIsRemembered();
    void hiddenPanelsWorkWhenShown();
    void monitorTimestamps();
    void saveMonitor();
    void saveMonitorToAnUnwritablePath();

private:
    // The search goes through all descendants. The menu belongs to the window, so the pointer must
    // not be used after the window is gone.
    static frmMainMenu* menuOf(frmMain& window) { return window.findChild<frmMainMenu*>(); }
};

void TestMenu::menusAboveTheWindow()
{
    Window w;
    frmMain& window = w.make();
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text();
    // The ampersand is part of an action's text and marks the Alt letter, so it is compared too;
    // altLetterOpensItsMenu depends on the one before F.
    QCOMPARE(titles, (QStringList{"文件(&F)", "工具(&T)", "帮助(&H)"}));
    // QRect::bottom() is y + height - 1, so one more is the first row below the bar: a bar at 0
    // that is 22 high has bottom 21, and the client area must start at 22.
    QCOMPARE(window.menuBar()->geometry().bottom() + 1, window.clientArea()->y());
    QVERIFY(!menuOf(window)->allFunctions()->isChecked());
}

void TestMenu::shortcuts_data()
{
    // The first column holds object names, which shortcuts() passes to findChild; renaming an
    // action in the window means changing its row here.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("save the monitor") << "actSaveMonitor" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("record") << "actRecord" << QKeySequence(Qt::CTRL | Qt::Key_R);
    QTest::newRow("trend") << "actTrend" << QKeySequence(Qt::CTRL | Qt::Key_T);
    QTest::newRow("help") << "actAbout" << QKeySequence(Qt::Key_F1);
    QTest::newRow("quit") << "actQuit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
}

void TestMenu::shortcuts()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    Window w;
    frmMain& window = w.make();
    const auto* found = window.findChild<QAction*>(action);
    QVERIFY(found);
    // shortcut() gives only the primary key of an action; noShortcutIsAnEditingKey goes through
    // the alternatives as well.
    QCOMPARE(found->shortcut(), key);
}

void TestMenu::noShortcutIsAnEditingKey()
{
    // Every key a line edit, a list or the monitor acts on keeps doing so in the window's fields.
    const QKeySequence::StandardKey editing[] = {
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Cut,
        QKeySequence::Copy,
        QKeySequence::Paste,
        QKeySequence::SelectAll,
        QKeySequence::Delete,
        QKeySequence::Backspace,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteCompleteLine,
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::MoveToNextPage,
        QKeySequence::MoveToPreviousPage,
        QKeySequence::InsertLineSeparator,
        QKeySequence::InsertParagraphSeparator,
    };
    QList<QKeySequence> keys;
    // One standard key can have several bindings or none, depending on the platform, so the list
    // of forbidden keys is gathered at run time instead of being written out.
    for (const QKeySequence::StandardKey key : editing)
        keys << QKeySequence::keyBindings(key);
    // A list opens on F4 and Alt+Down; Tab and Backtab move between fields.
    keys << QKeySequence(Qt::Key_F4) << QKeySequence(Qt::ALT | Qt::Key_Down)
         << QKeySequence(Qt::Key_Tab) << QKeySequence(Qt::Key_Backtab);
    Window w;
    frmMain& window = w.make();
    for (const QAction* action : window.findChildren<QAction*>()) {
        for (const QKeySequence& shortcut : action->shortcuts())
            QVERIFY2(!keys.contains(shortcut),
                     qPrintable(action->objectName() + ": " + shortcut.toString()));
    }
}

void TestMenu::altLetterOpensItsMenu()
{
    Window w;
    frmMain& window = w.make();
    window.show();
    // Keyboard focus and shortcut matching both need an active window; being merely shown is not
    // enough for the Alt key below.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* field = window.findChild<QLineEdit*>("Slaveaddr");
    QVERIFY(field);
    field->setFocus();
    field->setText("1");
    // The key is sent to the line edit, as if typed there, so the menu has to win it from a field
    // that has the focus.
    QTest::keyClick(field, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(menuOf(window)->fileMenu()->isVisible());
    // The text is still "1": the letter opened the menu and was not typed as well.
    QCOMPARE(field->text(), QString("1"));
    menuOf(window)->fileMenu()->close();
}

void TestMenu::statusText_data()
{
    using Port = frmMainMenu::LineStatus::Port;
    // The port state travels as an int, which needs no metatype of its own; statusText() casts it
    // back to the enum.
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("lineSettings");
    QTest::addColumn<bool>("trend");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("text");
    // statusText() sets the port name to COM1 for every row, so this row and the lost ones also
    // check that the name is left out when no port is open.
    QTest::newRow("closed") << int(Port::Closed) << "" << false << false << "未打开";
    QTest::newRow("open") << int(Port::Open) << "9600 8N1" << false << false << "COM1 9600 8N1";
    QTest::newRow("network port: the gateway's settings")
        << int(Port::Open) << "" << false << false << "COM1";
    QTest::newRow("lost") << int(Port::Lost) << "" << false << false << "已断开";
    QTest::newRow("trend") << int(Port::Open) << "19200 8E2" << true << false
                           << "COM1 19200 8E2  |  实时曲线采集中";
    QTest::newRow("trend and recording") << int(Port::Open) << "9600 8N1" << true << true
                                         << "COM1 9600 8N1  |  实时曲线采集中  |  记录中";
    // Recording is shown without a trend and after the port is lost. The separator stands only
    // between parts that are present.
    QTest::newRow("lost while recording")
        << int(Port::Lost) << "" << false << true << "已断开  |  记录中";
}

void TestMenu::statusText()
{
    QFETCH(int, port);
    QFETCH(QString, lineSettings);
    QFETCH(bool, trend);
    QFETCH(bool, recording);
    QFETCH(QString, text);
    frmMainMenu::LineStatus status;
    status.port = static_cast<frmMainMenu::LineStatus::Port>(port);
    status.portName = "COM1";
    status.lineSettings = lineSettings;
    status.trend = trend;
    status.recording = recording;
    QCOMPARE(frmMainMenu::StatusText(status), text);
}

void TestMenu::statusFollowsThePort()
{
    Window w;
    frmMain& window = w.make();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel* status = menuOf(window)->statusLabel();
    QCOMPARE(window.menuBar()->cornerWidget(Qt::TopRightCorner), status);
    QCOMPARE(status->text(), QString("未打开"));
    w.open("19200");
    QCOMPARE(status->text(), QString("COM1 19200 8N1"));
    // The corner widens with its text: nothing of it is cut off.
    QApplication::processEvents();
    // right() is x + width - 1 in the bar's coordinates, so a label 100 wide at 700 in a bar of
    // 800 ends at 799 and just passes.
    QVERIFY2(status->width() >= status->sizeHint().width() &&
                 status->geometry().right() < window.menuBar()->width(),
             qPrintable(QString("%1 wide at %2 of %3")
                            .arg(status->width())
                            .arg(status->x())
                            .arg(window.menuBar()->width())));
    w.click("cmdClosePort");
    QCOMPARE(status->text(), QString("未打开"));
    w.open();
    // The trend is started with the port already open, and its success is checked first so that a
    // failed start is not mistaken for a wrong status text.
    QVERIFY(menuOf(window)->trend().showTrend());
    QCOMPARE(status->text(), QString("COM1 9600 8N1  |  实时曲线采集中"));
    w.sio.lost = true;
    // Nothing is clicked here: the window has to notice the loss by itself, hence the polling. The
    // trend part must go along with the port name.
    QTRY_COMPARE(status->text(), QString("已断开"));
    w.sio.lost = false;
    w.open();
    // Opening the port again does not resume the trend, so its part stays away.
    QCOMPARE(status->text(), QString("COM1 9600 8N1"));
}

void TestMenu::allFunctionsShowsTheHiddenPanels()
{
    Window w;
    w.screen = ScreenArea{QRect(0, 0, 1920, 1040), 96}; // room for the widened window as it is
    frmMain& window = w.make();
    window.show();
    menuOf(window)->allFunctions()->setChecked(true);
    for (const char* name : {"Frame4", "Frame6", "Command1"})
        QVERIFY2(w.control(name)->isVisible(), name);
    // The hidden panels sit at their declared places, inside the widened window.
    QCOMPARE(w.control("Frame4")->geometry(), QRect(824, 152, 242, 303));
    QCOMPARE(w.control("Frame6")->geometry(), QRect(824, 464, 225, 57));
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so 16230 twips make 1082 pixels. Frame4 ends at
    // 824 + 242 = 1066 and fits inside.
    QCOMPARE(window.clientArea()->width(), 1082); // (12360 + 3630 + 240) twips
    QVERIFY(window.clientArea()->rect().contains(w.control("Frame4")->geometry()));
    // Buttons without behaviour stay hidden.
    QVERIFY(!w.control("Command4")->isVisible());
    QVERIFY(!w.control("Command5")->isVisible());
    // The port frame reaches past the scan button.
    QWidget* frame1 = w.control("Frame1");
    QVERIFY(frame1->rect().contains(w.control("Command1")->geometry()));
    // 5655 / 15 = 377 and 1095 / 15 = 73.
    QCOMPARE(frame1->size(), QSize(377, 73)); // (4200 + 1335 + 120) x 1095 twips
}

void TestMenu::allFunctionsOffIsTheDescribedWindow_data()
{
    QTest::addColumn<std::optional<ScreenArea>>("screen");
    // The platform's screen (800 x 800) is too narrow for the widened window, which is fitted
    // down to it; unchecked, the window is the described one again at its own scale.
    QTest::newRow("platform screen") << std::optional<ScreenArea>{};
    // At 144 dpi a pixel is 10 twips, so the widened 16230 twips would need 1623 pixels and have
    // to be fitted into 1366 here too.
    QTest::newRow("1366 x 728 at 144 dpi")
        << std::optional<ScreenArea>{ScreenArea{QRect(0, 0, 1366, 728), 144}};
}

void TestMenu::allFunctionsOffIsTheDescribedWindow()
{
    QFETCH(std::optional<ScreenArea>, screen);
    // The monitor's caret steady, so that two grabs can be compared.
    QApplication::setCursorFlashTime(0);
    // This window is the reference and is never switched. It gets the same screen as the other
    // one, since the scale depends on it.
    Window plain;
    plain.screen = screen;
    frmMain& described = plain.make();
    described.show();
    QVERIFY(QTest::qWaitForWindowExposed(&described));
    QApplication::processEvents(); // the monitor lays its text out once it is shown
    const QImage before = described.grab().toImage();

    Window w;
    w.screen = screen;
    frmMain& window = w.make();
    window.show();
    // Taken before the switch, because showing all functions may shrink the scale and switching
    // back must restore exactly this one.
    const WindowScale scale = window.scale();
    menuOf(window)->allFunctions()->setChecked(true);
    QVERIFY(window.scale().pixels <= scale.pixels);
    menuOf(window)->allFunctions()->setChecked(false);
    QApplication::processEvents();
    QCOMPARE(window.size(), described.size());
    QVERIFY(window.scale() == scale);
    for (const char* name : {"Frame4", "Frame6", "Command1"})
        QVERIFY2(!w.control(name)->isVisible(), name);
    QCOMPARE(w.control("Frame1")->size(), plain.control("Frame1")->size());
    // The fixed size holds only at 15 twips a pixel (3810 / 15 = 254); the 144 dpi row relies on
    // the comparison with the reference window alone.
    if (!screen)
        QCOMPARE(w.control("Frame1")->size(), QSize(254, 73)); // 3810 x 1095 twips
    // The same pixels as the window that never showed all functions, menu bar included.
    QCOMPARE(window.grab().toImage(), before);
}

void TestMenu::allFunctionsIsRemembered()
{
    {
        // The inner block destroys the first window before the second is built, so the choice can
        // only come from the stored settings.
        Window w;
        frmMain& window = w.make();
        menuOf(window)->allFunctions()->setChecked(true);
    }
    Window again;
    frmMain& window = again.make();
    QVERIFY(window.fullView());
    QVERIFY(menuOf(window)->allFunctions()->isChecked());
    // Read straight from the settings as well, which pins the section and key under which the
    // choice is stored.
    QCOMPARE(toolSettings()
                 .value(settings::Key(settings::kViewSection, settings::kAllFunctionsKey))
                 .toBool(),
             true);
}

void TestMenu::hiddenPanelsWorkWhenShown()
{
    Window w;
    frmMain& window = w.make();
    window.show();
    menuOf(window)->allFunctions()->setChecked(true);
    w.open();
    // The address becomes the first byte of both frames below.
    w.text("Slaveaddr")->setText("1");
    w.click("Command25"); // the module temperature's read
    QCOMPARE(w.sio.writes.size(), 1);
    QCOMPARE(w.sio.writes.front(), frameOf("01 03 00 05 00 01"));
    w.list("Array_type_CH3")->setCurrentIndex(2);
    w.click("Command43"); // the type of CH3
    // The second request goes out only once the first has ended, so its write is waited for, while
    // the first was there right after the click.
    QTRY_COMPARE(w.sio.writes.size(), 2);
    // Register 02 5A is the third from 02 58, the type of CH1, and the value 00 02 is the list
    // index chosen above.
    QCOMPARE(w.sio.writes.back(), frameOf("01 06 02 5A 00 02"));
}

void TestMenu::monitorTimestamps()
{
    Window w;
    frmMain& window = w.make();
    menuOf(window)->monitorTimestamps()->setChecked(true);
    window.AppendMonitor(QStringLiteral("发送: \r\n01 03"));
    const QStringList lines = w.monitor().split('\n');
    const QRegularExpression stamped(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (发送: |01 03)$"));
    // The monitor ends with a line break, so the last piece of the split is empty; the two
    // appended lines are the third and second from the end, and each needs its own time.
    QVERIFY2(stamped.match(lines.at(lines.size() - 3)).hasMatch(),
             qPrintable(lines.at(lines.size() - 3)));
    QVERIFY2(stamped.match(lines.at(lines.size() - 2)).hasMatch(),
             qPrintable(lines.at(lines.size() - 2)));
    menuOf(window)->monitorTimestamps()->setChecked(false);
    window.AppendMonitor(QStringLiteral("接收: "));
    // The line break in front of the text shows that no time precedes it once the option is off.
    QVERIFY(w.monitor().endsWith(QStringLiteral("\n接收: \n")));
}

void TestMenu::saveMonitor()
{
    Window w;
    frmMain& window = w.make();
    window.AppendMonitor(QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02"));
    QTemporaryDir dir;
    const QString path = dir.filePath("monitor.txt");
    // An empty string means success; otherwise the returned message shows up in the test's output.
    QCOMPARE(menuOf(window)->saveMonitorTo(path), QString());
    QFile file(path);
    // Opened without QIODevice::Text, so the \r\n line ends reach the comparisons untranslated.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    QVERIFY(saved.startsWith(QStringLiteral("本软件不支持43000波特率\r\n")));
    QVERIFY(saved.endsWith(QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n")));
}

void TestMenu::saveMonitorToAnUnwritablePath()
{
    Window w;
    frmMain& window = w.make();
    QTemporaryDir dir;
    // Missing folders are not created; the save reports an error instead.
    QVERIFY(!menuOf(window)->saveMonitorTo(dir.filePath("no/such/folder/monitor.txt")).isEmpty());
    // A pipe, a folder and (as root) a device node are refused and stay what they are.
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // The refusal has to come before the pipe is opened: a plain open for writing would block
    // until a reader appears, and there is none.
    QVERIFY(menuOf(window)->saveMonitorTo(QFile::decodeName(fifo)).contains("管道"));
    QVERIFY(menuOf(window)->saveMonitorTo(dir.path()).contains("文件夹"));
    struct stat info {};
    // Checks that the path is still a pipe and was not replaced by an ordinary file.
    QVERIFY(::stat(fifo.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    const QByteArray node = QFile::encodeName(dir.filePath("null"));
    // Making a device node needs root and can be refused even then, in which case this part is
    // skipped rather than failed. For root, file permissions would not stop the save, so only a
    // check of the file's type can.
    if (::geteuid() == 0 && ::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        QVERIFY(menuOf(window)->saveMonitorTo(QFile::decodeName(node)).contains("设备"));
        QVERIFY(::stat(node.constData(), &info) == 0 && S_ISCHR(info.st_mode));
    }
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
