// The main window as declared: caption, size, fonts, places, hidden panels, the notice and the
// focus, and the window's own rules (CLR, the two Resets, the 43000 guard) plus the refusals
// that come before any traffic.

#include "protocol/catalogue.h"
#include "ui/controls.h"
#include "uitest.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

using namespace vx16t;
using namespace vx16t::test;

// Builds the main window afresh for every case, finds its controls by object name and compares
// their look, text and reactions with the expected values. The fixture stands between test and
// window: make() creates the window, open() and click() drive it, and the fake serial layer and
// the notice log record what it tried to send or say. So a refusal is proved by an empty write
// list together with the expected notice. Slots ending in _data supply the rows for the slot of
// the same name, and expectations about screen size must be set in the fixture before make().
class TestFrmMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { privateConfigHome(); }
    // Qt Test calls this before every test function and again before each data row, so nothing
    // that one row stores in the settings can change the starting state of the next.
    void init() { clearSettings(); }

    void windowFrame();
    void opensCentredWithFocusOnNotice();
    void tabLeavesTheMonitor();
    void everyOperationHasItsButton();
    void hiddenControlsNeverShow_data();
    void hiddenControlsNeverShow();
    void places_data();
    void places();
    void fonts_data();
    void fonts();
    void growsWithTheFontResolution_data();
    void growsWithTheFontResolution();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void chineseTextHasAFont();
    void titleLabel();
    void initialFields();
    void clrLeavesOneSpace();
    void resetsSendNothing();
    void baudGuard_data();
    void baudGuard();
    void baudGuardOnKeyboard();
    void refusedWithoutChoice_data();
    void refusedWithoutChoice();
    void unreadableInput_data();
    void unreadableInput();
    void portClosed();
};

void TestFrmMain::windowFrame()
{
    Window w;
    frmMain& window = w.make();
    QCOMPARE(window.windowTitle(), QStringLiteral("VX16-T 热电偶型 调试软件 WWW.KELVARO.EXAMPLE"));
    // The described window is the area below the menu bar: 9540 x 8520 twips.
    QCOMPARE(window.clientArea()->geometry(),
             QRect(QPoint(0, window.menuBar()->height()), QSize(636, 568)));
    // The menu bar's height comes on top of the 568 pixels, so the client area keeps its full size
    // whatever height the style gives the bar.
    QCOMPARE(window.size(), QSize(636, 568 + window.menuBar()->height()));
    QVERIFY(window.menuBar()->height() > 0);
    // Equal minimum and maximum sizes are what keep the user from resizing the window; its
    // controls stand at fixed places.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!window.windowIcon().isNull());
    // An icon made from a file that cannot be read may still be non-null, so a pixmap is asked for
    // as well.
    QVERIFY(!window.windowIcon().pixmap(32).isNull());
}

void TestFrmMain::opensCentredWithFocusOnNotice()
{
    Window w;
    frmMain& window = w.make();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // QApplication::focusWidget() is null while the application has no active window, so the focus
    // check below must wait for activation, not just for exposure.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QPoint screenCentre = window.screen()->availableGeometry().center();
    // The centre of a QRect is rounded to whole pixels. The Manhattan length adds both directions,
    // so one pixel off in each still passes.
    QVERIFY2((window.frameGeometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("window centre %1,%2")
                            .arg(window.frameGeometry().center().x())
                            .arg(window.frameGeometry().center().y())));
    QCOMPARE(QApplication::focusWidget(), w.control("txtMonitor"));
    QCOMPARE(w.monitor(),
             QStringLiteral("本软件不支持43000波特率\n自动查找功能只能接一个设备\n"
                            "8种热电偶类型可选择，\n正负温测量，温度精确到一位小数点\n"));
}

// Tab moves the focus on instead of typing into the log; Shift+Tab comes back.
void TestFrmMain::tabLeavesTheMonitor()
{
    Window w;
    frmMain& window = w.make();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* monitor = w.control("txtMonitor");
    QCOMPARE(QApplication::focusWidget(), monitor);
    const QString before = w.monitor();

    // A QPlainTextEdit takes Tab as a character by default. Comparing the text as well as the
    // focus catches a tab that was entered into the log.
    QTest::keyClick(monitor, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != monitor);
    QCOMPARE(w.monitor(), before);
    // The key goes to whichever control took the focus, as the keyboard would send it; the test
    // does not depend on which one that is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), monitor);
    QCOMPARE(w.monitor(), before);
}

void TestFrmMain::everyOperationHasItsButton()
{
    Window w;
    w.make();
    // The count is pinned first because the loop below would pass on an empty or shortened table.
    QCOMPARE(Operations().size(), std::size_t{56});
    for (const Operation& op : Operations()) {
        // The length is passed explicitly, so the conversion does not rely on a terminating zero
        // behind the name.
        const QString name =
            QString::fromUtf8(op.button.data(), static_cast<qsizetype>(op.button.size()));
        // The typed search also returns null when an object of that name exists but is not a push
        // button.
        auto* button = w.window->findChild<QPushButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(),
                 QString::fromUtf8(op.caption.data(), static_cast<qsizetype>(op.caption.size())));
        QVERIFY(button->isEnabled());
    }
}

void TestFrmMain::hiddenControlsNeverShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    for (const char* name : {"Frame4", "Frame6", "Command1", "Command4", "Command5", "Command26",
                             "Array_type_CH1", "NtcTemp", "Command25"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    // These rows are the counterpart: without them the test would also pass if the window showed
    // nothing at all.
    for (const char* name :
         {"Frame1", "Frame3", "CH1", "just8", "Command59", "txtMonitor", "Command23"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
}

void TestFrmMain::hiddenControlsNeverShow()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    Window w;
    frmMain& window = w.make();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* control = window.findChild<QWidget*>(name);
    QVERIFY(control);
    // isVisible() is true only when every ancestor is visible too, so the window has to be shown
    // first; otherwise the rows that expect true would fail.
    QCOMPARE(control->isVisible(), shown);
    // Opening and closing the port does not change what is shown.
    w.open();
    w.click("cmdClosePort");
    QCOMPARE(control->isVisible(), shown);
}

void TestFrmMain::places_data()
{
    // Pixels worked out by hand from the twips (15 to a pixel), relative to the parent.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("Label5") << "Label5"
                            << "clientArea" << QRect(15, 8, 608, 41);
    // Frame3 is 3465, 2025, 2655 x 4500 twips; divided by 15 that gives 231, 135, 177 x 300.
    QTest::newRow("Frame3") << "Frame3"
                            << "clientArea" << QRect(231, 135, 177, 300);
    QTest::newRow("CH1 in Frame3") << "CH1"
                                   << "Frame3" << QRect(8, 21, 65, 25);
    QTest::newRow("Command24 on the caption line") << "Command24"
                                                   << "Frame2" << QRect(156, 0, 52, 22);
    QTest::newRow("txtMonitor") << "txtMonitor"
                                << "clientArea" << QRect(15, 448, 606, 107);
    // The button overlaps the monitor on purpose of its place: it ends at 440 + 22 = 462, while
    // the monitor begins at 448, so they share 14 pixel rows. Both are children of clientArea.
    QTest::newRow("Command23 over the monitor") << "Command23"
                                                << "clientArea" << QRect(544, 440, 55, 22);
    // The client area is 636 pixels wide in the normal view, so a panel that starts at 824 lies
    // wholly outside it.
    QTest::newRow("Frame4 right of the window") << "Frame4"
                                                << "clientArea" << QRect(824, 152, 242, 303);
    QTest::newRow("Command1 beyond Frame1") << "Command1"
                                            << "Frame1" << QRect(280, 15, 89, 49);
}

void TestFrmMain::places()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, pixels);
    Window w;
    w.make();
    QWidget* control = w.window->findChild<QWidget*>(name);
    QVERIFY(control);
    // geometry() is relative to the parent, so the same rectangle under another parent would be a
    // different place in the window. The parent is therefore checked first.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), pixels);
}

void TestFrmMain::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("window") << "clientArea" << 14.25 << false;
    QTest::newRow("title") << "Label5" << 27.75 << true;
    QTest::newRow("port panel") << "Frame1" << 9.0 << false;
    QTest::newRow("port list") << "ComboPort" << 9.0 << false;
    QTest::newRow("rate list") << "Combt" << 10.5 << false;
    QTest::newRow("hidden scan button has the window's") << "Command1" << 14.25 << false;
    QTest::newRow("temperature frame") << "Frame3" << 10.5 << false;
    // A Qt child without a font of its own inherits its parent's. CH1 sits in Frame3, which has
    // 10.5 points, so 14.25 here shows that the control's own font was applied.
    QTest::newRow("CH1 has the window's inside a 10.5 pt frame") << "CH1" << 14.25 << false;
    QTest::newRow("read button likewise") << "Command8" << 14.25 << false;
    QTest::newRow("read all") << "Command12" << 10.5 << false;
    QTest::newRow("offset Reset") << "Command24" << 9.0 << false;
    QTest::newRow("monitor") << "txtMonitor" << 9.0 << false;
    QTest::newRow("CLR") << "Command23" << 14.25 << false;
}

void TestFrmMain::fonts()
{
    QFETCH(QString, name);
    QFETCH(double, points);
    QFETCH(bool, bold);
    Window w;
    w.make();
    QWidget* control = name == "frmMain" ? w.window.get() : w.window->findChild<QWidget*>(name);
    QVERIFY(control);
    const QFont font = control->font();
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
    const QStringList families{"SimSun", "宋体", "AR PL UMing CN", "Noto Serif CJK SC",
                               "WenQuanYi Micro Hei"};
    // The comparison covers the order too, since Qt tries the families from first to last.
    QCOMPARE(font.families(), families);
}

// Where the screen has room, the window grows with the font resolution: 1.5 times at 144 dpi,
// the point sizes as they are (the resolution enlarges them already).
void TestFrmMain::growsWithTheFontResolution_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("frame3");
    QTest::newRow("96 dpi: the described window")
        << 96.0 << QSize(636, 568) << QRect(231, 135, 177, 300);
    // 9540 x 8520 twips at 10 a pixel; Frame3 at 3465, 2025, 2655 x 4500.
    QTest::newRow("144 dpi") << 144.0 << QSize(954, 852) << QRect(347, 203, 266, 450);
    // At 120 dpi a pixel is 12 twips: 9540 x 8520 gives 795 x 710. Frame3 becomes 288.75, 168.75,
    // 221.25 x 375, rounded to 289, 169, 221 x 375. The row above has exact halves, such as 346.5,
    // which round up to 347.
    QTest::newRow("120 dpi") << 120.0 << QSize(795, 710) << QRect(289, 169, 221, 375);
}

void TestFrmMain::growsWithTheFontResolution()
{
    QFETCH(double, dpi);
    QFETCH(QSize, client);
    QFETCH(QRect, frame3);
    Window w;
    // The area is large enough for the 954 x 852 client area of the 144 dpi row, so no fitting
    // sets in and the font factor has to stay at 1.
    w.screen = ScreenArea{QRect(0, 0, 2560, 1400), dpi};
    frmMain& window = w.make();
    window.show();
    QCOMPARE(window.clientArea()->size(), client);
    QCOMPARE(w.control("Frame3")->geometry(), frame3);
    QCOMPARE(w.control("Label5")->font().pointSizeF(), 27.75);
    QCOMPARE(w.control("CH1")->font().pointSizeF(), 14.25);
    QCOMPARE(window.scale().fonts, 1.0);
}

// Where the grown window would not fit the screen's free area (a 1366 x 768 screen with its
// taskbar), it is fitted to it, places and fonts by one factor, and opens wholly on it.
void TestFrmMain::fitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<bool>("full");
    // At 144 dpi the client area alone would be 852 pixels high, more than the 728 available, so
    // the rows on this screen do need fitting.
    const QRect laptop(0, 0, 1366, 728);
    QTest::newRow("144 dpi") << laptop << 144.0 << false;
    QTest::newRow("144 dpi, all functions") << laptop << 144.0 << true;
    // The free area starts at y = 40, so a window placed as if the area began at zero would fail
    // here.
    QTest::newRow("taskbar on top") << QRect(0, 40, 1366, 728) << 144.0 << false;
    // This row is limited by width: the full view of 16230 twips is 1082 pixels at 96 dpi, against
    // 1024 available, while its height of 568 leaves room.
    QTest::newRow("96 dpi, all functions on a narrow screen")
        << QRect(0, 0, 1024, 728) << 96.0 << true;
    // Qt's own scaling at 144 dpi: 96 dpi on a screen of 1366 x 728 / 1.5 device-independent
    // pixels.
    QTest::newRow("scaled by Qt") << QRect(0, 0, 910, 485) << 96.0 << false;
}

void TestFrmMain::fitsTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(double, dpi);
    QFETCH(bool, full);
    Window w;
    w.screen = ScreenArea{available, dpi};
    frmMain& window = w.make();
    window.setFullView(full);
    window.show();
    // The frame's title bar and borders come from the window system, so frameGeometry() is relied
    // on only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3 x %4")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())));
    // It uses the room it has: no more than a few pixels to spare in one direction.
    const int spareWidth = available.width() - window.frameGeometry().width();
    const int spareHeight = available.height() - window.frameGeometry().height();
    // With the proportions fixed, only one direction can fill the screen; the other may have
    // plenty left over. Hence the smaller of the two is tested.
    QVERIFY2(std::min(spareWidth, spareHeight) <= 4,
             qPrintable(QStringLiteral("%1 x %2 to spare").arg(spareWidth).arg(spareHeight)));
    // Proportions kept: the client area's width to height as 9540 (or the full width) to 8520
    // twips, to a pixel; the fonts shrink by the factor the places do.
    const QSize client = window.clientArea()->size();
    const int widthTwips = full ? 16230 : 9540;
    // Cross-multiplying avoids a division. One pixel of height changes the difference by
    // widthTwips, which makes that the tolerance. For example, 784 x 700 in the normal view gives
    // 6679680 - 6678000 = 1680, within 9540.
    QVERIFY(std::abs(client.width() * 8520 - client.height() * widthTwips) <= widthTwips);
    const WindowScale scale = window.scale();
    // Proves that the row really was shrunk; with a factor of 1 the proportion checks would say
    // nothing about fitting.
    QVERIFY(scale.fonts < 1.0);
    // The place factor is the font factor times the growth from the resolution: at 144 dpi a font
    // factor of 0.8 goes with a place factor of 1.2. Fonts leave out the 1.5 because point sizes
    // already grow with the dpi.
    QCOMPARE(scale.pixels, scale.fonts * dpi / 96.0);
    QCOMPARE(w.control("Label5")->font().pointSizeF(), 27.75 * scale.fonts);
    QCOMPARE(w.control("txtMonitor")->font().pointSizeF(), 9.0 * scale.fonts);
    const QWidget* frame3 = w.control("Frame3");
    // The expected width goes through the same ScaledPixels() conversion, so rounding cannot cause
    // a false difference.
    QCOMPARE(frame3->width(), ScaledPixels(2655, scale.pixels));
    if (full)
        QVERIFY(window.clientArea()->rect().contains(w.control("Frame4")->geometry()));
}

void TestFrmMain::chineseTextHasAFont()
{
    Window w;
    w.make();
    // The font actually used draws the captions' characters.
    const QFontMetrics metrics(w.control("Command8")->font());
    // The characters are tested one by one so that a failure names the one the font lacks.
    for (QChar c : QStringLiteral("读取实时温度偏移值设置站地址波特率停止位校验"))
        QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
}

void TestFrmMain::titleLabel()
{
    Window w;
    w.make();
    auto* label = w.control<QLabel>("Label5");
    QCOMPARE(label->text(), QStringLiteral("VX16-T 调试软件"));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Only the horizontal bit is tested; the vertical alignment is left open.
    QVERIFY(label->alignment() & Qt::AlignHCenter);
}

void TestFrmMain::initialFields()
{
    Window w;
    w.make();
    QCOMPARE(w.text("Slaveaddr")->text(), QStringLiteral("0"));
    QCOMPARE(w.text("Slaveaddr")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    for (int ch = 1; ch <= 8; ++ch) {
        const QByteArray n = QByteArray::number(ch);
        QCOMPARE(w.text("just" + n)->text(), QStringLiteral("0"));
        // Empty, not a space: a read request blanks its field to one space, so the two states can
        // be told apart.
        QCOMPARE(w.text("CH" + n)->text(), QString());
        QComboBox* type = w.list("Array_type_CH" + n);
        QCOMPARE(type->currentIndex(), -1);
        // No entry is selected, yet a text shows: the prompt is the edit text of the list and not
        // an entry, which is why the count below is 8 without it.
        QCOMPARE(type->currentText(), QStringLiteral("请选择"));
        QCOMPARE(type->count(), 8);
    }
    for (const char* name : {"bt", "usart_stop", "usart_PS"})
        QCOMPARE(w.list(name)->currentIndex(), -1);
    // The baud guard tests rely on this position: index 8 is the rate that the window replaces.
    QCOMPARE(w.list("bt")->itemText(8), QStringLiteral("43000"));
    QCOMPARE(w.list("bt")->itemText(0), QStringLiteral("不支持"));
    QCOMPARE(w.list("usart_stop")->itemText(1), QStringLiteral("1.5"));
    QCOMPARE(w.list("usart_PS")->itemText(2), QStringLiteral("EVEN"));
    QCOMPARE(w.list("StopBit")->currentText(), QStringLiteral("1"));
    QCOMPARE(w.list("Parity")->currentText(), QStringLiteral("None"));
    QCOMPARE(w.list("Combt")->currentText(), QStringLiteral("300"));
    for (const char* name : {"fhGPRSaddr", "random_ID", "NtcTemp"})
        QCOMPARE(w.text(name)->text(), QString());
    QCOMPARE(w.window->PendingRequest(), 0);
    QVERIFY(w.window->AllowMonitor());

    auto* timer1 = w.window->findChild<QTimer*>("Timer1");
    QVERIFY(timer1);
    QCOMPARE(timer1->interval(), 300);
    QVERIFY(!timer1->isActive());
    // Qt's default coarse timer may be off by about 5 percent, so 300 ms could end after 285. The
    // exchange test measures a minimum time for a reply to be shown, which needs the precise type.
    QCOMPARE(timer1->timerType(), Qt::PreciseTimer);
    auto* timer2 = w.window->findChild<QTimer*>("Timer2");
    QVERIFY(timer2 && !timer2->isActive());
    QVERIFY(w.window->findChild<QTimer*>("timerPCComm"));
}

void TestFrmMain::clrLeavesOneSpace()
{
    Window w;
    w.make();
    w.click("Command23");
    QCOMPARE(w.monitor(), QStringLiteral(" "));
    // The space that CLR leaves stays in front of the next entry. The CR LF inside the text reads
    // back as a single line feed, because the document stores lines as blocks, and the entry gets
    // a line end of its own.
    w.window->AppendMonitor(QStringLiteral("发送: \r\n01 03"));
    QCOMPARE(w.monitor(), QStringLiteral(" 发送: \n01 03\n"));
    auto* monitor = w.control<QPlainTextEdit>("txtMonitor");
    // characterCount() includes the document's final paragraph separator, so the last cursor
    // position is one less. Here the text has 12 characters, the count is 13 and the cursor stands
    // at 12.
    QCOMPARE(monitor->textCursor().position(), monitor->document()->characterCount() - 1);
}

void TestFrmMain::resetsSendNothing()
{
    // Both port states are needed: with the port open an attempt to send would appear in the
    // writes, and with it closed it would raise the notice that the port is not open.
    for (bool open : {false, true}) {
        Window w;
        w.make();
        if (open)
            w.open();
        const QString monitorBefore = w.monitor();
        for (int ch = 1; ch <= 8; ++ch) {
            // Each offset first gets a value other than its initial 0, so that the 0 found
            // afterwards must come from the Reset.
            w.text("just" + QByteArray::number(ch))->setText(QStringLiteral("5.5"));
            w.list("Array_type_CH" + QByteArray::number(ch))->setCurrentIndex(7);
        }
        w.click("Command24");
        w.click("Command56");
        for (int ch = 1; ch <= 8; ++ch) {
            QCOMPARE(w.text("just" + QByteArray::number(ch))->text(), QStringLiteral("0"));
            QCOMPARE(w.list("Array_type_CH" + QByteArray::number(ch))->currentText(),
                     QStringLiteral("K"));
        }
        QVERIFY(w.sio.writes.isEmpty());
        QVERIFY(w.log.notices.isEmpty());
        QCOMPARE(w.monitor(), monitorBefore);
    }
}

void TestFrmMain::baudGuard_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("shown");
    QTest::newRow("43000 turns into 9600") << 8 << 5;
    QTest::newRow("first 不支持 stays") << 0 << 0;
    QTest::newRow("second 不支持 stays") << 1 << 1;
    QTest::newRow("115200 stays") << 11 << 11;
    QTest::newRow("56000 stays") << 9 << 9;
    QTest::newRow("no selection stays") << -1 << -1;
}

void TestFrmMain::baudGuard()
{
    QFETCH(int, picked);
    QFETCH(int, shown);
    Window w;
    w.make();
    QComboBox* bt = w.list("bt");
    // Starting from index 7 makes every row a real change, including the one without a selection;
    // a list set to the index it already has reports no change. It also differs from 5, so a 9600
    // can only come from the guard.
    bt->setCurrentIndex(7);
    bt->setCurrentIndex(picked);
    QCOMPARE(bt->currentIndex(), shown);
    // A pick through the list's popup reports activated as well.
    emit bt->activated(bt->currentIndex());
    // setCurrentIndex() does not emit activated, so the signal was sent by hand. The index was
    // already corrected by then, and a second pass must leave it alone.
    QCOMPARE(bt->currentIndex(), shown);
}

void TestFrmMain::baudGuardOnKeyboard()
{
    Window w;
    frmMain& window = w.make();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QComboBox* bt = w.list("bt");
    bt->setCurrentIndex(7);
    bt->setFocus();
    QTest::keyClick(bt, Qt::Key_Down);
    // Down steps from index 7 to 8, which is 43000, and the guard moves the selection on to 9600
    // at index 5.
    QCOMPARE(bt->currentIndex(), 5);
    QCOMPARE(bt->currentText(), QStringLiteral("9600"));
}

void TestFrmMain::refusedWithoutChoice_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("baud-rate write") << "Command6";
    QTest::newRow("stop-bit write") << "Command64";
    QTest::newRow("parity write") << "Command60";
}

void TestFrmMain::refusedWithoutChoice()
{
    QFETCH(QString, button);
    Window w;
    w.make();
    w.open();
    w.click("Command58"); // a read first, so that PendingRequest holds 15
    // Clears what the read may have written, so that the empty list at the end speaks for the
    // refused press alone.
    w.sio.writes.clear();
    w.window->findChild<QPushButton*>(button)->click();
    QCOMPARE(w.log.notices.size(), 1);
    QCOMPARE(w.log.notices[0].text, QStringLiteral("请先选择\r\n"));
    QCOMPARE(w.log.notices[0].title, QString());
    QCOMPARE(w.log.notices[0].icon, QMessageBox::NoIcon);
    // Still the number of the earlier read: the missing choice is noticed before the new request's
    // number is stored.
    QCOMPARE(w.window->PendingRequest(), 15);
    QVERIFY(w.sio.writes.isEmpty());
}

void TestFrmMain::unreadableInput_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("accepts");
    const QString stations = QStringLiteral("0~247（0 为所有模块）");
    QTest::newRow("station letters") << "Command8"
                                     << "Slaveaddr"
                                     << "abc"
                                     << "站地址" << stations;
    QTest::newRow("station empty") << "Command20"
                                   << "Slaveaddr"
                                   << ""
                                   << "站地址" << stations;
    // Wrapped into a byte, 256 would be station 0, which every module answers.
    QTest::newRow("station 256") << "Command8"
                                 << "Slaveaddr"
                                 << "256"
                                 << "站地址" << stations;
    QTest::newRow("station -1") << "Command8"
                                << "Slaveaddr"
                                << "-1"
                                << "站地址" << stations;
    QTest::newRow("module station blank") << "Command21"
                                          << "fhGPRSaddr"
                                          << " "
                                          << "站地址设置" << stations;
    // The first value above the range; together with 256 and -1 it covers both ends and the wrap
    // into a byte.
    QTest::newRow("module station 248") << "Command21"
                                        << "fhGPRSaddr"
                                        << "248"
                                        << "站地址设置" << stations;
    // The decimal separator is a point; a comma is refused and not read as 1 or 15.
    QTest::newRow("offset CH3") << "Command15"
                                << "just3"
                                << "1,5"
                                << "偏移值 CH3"
                                << "~";
    // 4000 is a readable number, so this row tests the range and not the format.
    QTest::newRow("offset out of range") << "Command3"
                                         << "just1"
                                         << "4000"
                                         << "偏移值 CH1"
                                         << "~";
    // The other seven offsets keep their valid initial 0. One blank field is enough to stop the
    // whole press, and the notice has to name that channel.
    QTest::newRow("set all with CH5 blank") << "Command19"
                                            << "just5"
                                            << " "
                                            << "偏移值 CH5"
                                            << "~";
}

void TestFrmMain::unreadableInput()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);
    QFETCH(QString, accepts);
    Window w;
    w.make();
    w.open();
    // A read of CH1 that got past the input check would blank this field, so the value surviving
    // shows that the refusal came earlier.
    w.text("CH1")->setText(QStringLiteral("12.5"));
    w.text(qPrintable(field))->setText(text);
    const QString monitorBefore = w.monitor();
    w.window->findChild<QPushButton*>(button)->click();

    QCOMPARE(w.log.notices.size(), 1);
    const Notice& notice = w.log.notices[0];
    QVERIFY2(notice.text.contains(named), qPrintable(notice.text));
    QVERIFY2(notice.text.contains(accepts), qPrintable(notice.text)); // what it accepts
    // Nothing has changed: no kind stored, no field blanked, nothing sent or logged.
    QCOMPARE(w.window->PendingRequest(), 0);
    QCOMPARE(w.text("CH1")->text(), QStringLiteral("12.5"));
    QCOMPARE(w.text(qPrintable(field))->text(), text);
    QVERIFY(w.sio.writes.isEmpty());
    QCOMPARE(w.monitor(), monitorBefore);
}

void TestFrmMain::portClosed()
{
    Window w;
    w.make();
    w.text("Slaveaddr")->setText(QStringLiteral("1"));
    w.text("CH1")->setText(QStringLiteral("12.5"));
    const QString monitorBefore = w.monitor();
    w.click("Command8");
    QCOMPARE(w.log.notices.size(), 1);
    QCOMPARE(w.log.notices[0].text, QStringLiteral("串口未打开!"));
    QCOMPARE(w.log.notices[0].title, QString());
    QCOMPARE(w.log.notices[0].icon, QMessageBox::Information);
    // Unlike unreadable input, a closed port is noticed late: the request number is already stored
    // and the field already blanked when the notice appears. Moving the port check forward would
    // change both results.
    QCOMPARE(w.window->PendingRequest(), 2);
    QCOMPARE(w.text("CH1")->text(), QStringLiteral(" "));
    QCOMPARE(w.monitor(), monitorBefore);
    QVERIFY(w.sio.writes.isEmpty());
}

// Supplies main() with a QApplication, which widgets need before they can be created. The moc file
// is included after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFrmMain)
#include "tst_frmMain.moc"
