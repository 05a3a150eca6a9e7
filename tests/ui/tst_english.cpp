// The window in English: every text that a control shows fits the control at the size the
// control table gives it (captions of buttons, frames and labels, the type lists' "请选择" and
// every list entry; the room is what the style leaves for the text, the text's width comes from
// QFontMetrics in the control's own font), and its messages and monitor lines are English.

#include "lang/language.h"
#include "ui/controls.h"
#include "ui/frmSplash.h"
#include "uitest.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <string_view>

using namespace vx16t;

namespace {

// The width the control has for one line of its caption.
int roomFor(QWidget* widget)
{
    QStyle* style = widget->style();
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // A pixel on each side keeps the text off the button's frame.
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - 2;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        return style
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width();
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        // The caption starts where the style indents it and may reach the frame's right edge.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        return box->width() - label.left();
    }
    return widget->width();
}

} // namespace

class tst_English : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        test::privateConfigHome();
        QVERIFY(UseLanguage(Language::English));
    }
    void init() { QVERIFY(UseLanguage(Language::English)); }
    void cleanupTestCase() { UseLanguage(Language::Chinese); }
    void englishFits_data();
    void englishFits();
    void messagesAndMonitor();
    void splashTitleFits();
    void pluralsCount_data();
    void pluralsCount();
};

void tst_English::englishFits_data()
{
    QTest::addColumn<QString>("control");
    const auto canShow = [](const ControlRow& row) {
        return row.visible || std::find_if(kAllFunctionsControls.begin(),
                                           kAllFunctionsControls.end(), [&](const char* name) {
                                               return std::string_view(name) == row.name;
                                           }) != kAllFunctionsControls.end();
    };
    for (const ControlRow& row : Controls()) {
        // Text boxes show values; the buttons that never show keep their designer texts.
        if (row.kind != ControlKind::TextBox && row.kind != ControlKind::Monitor && canShow(row))
            QTest::newRow(row.name) << QString::fromLatin1(row.name);
    }
}

// The texts a control shows: its caption, or a list's entries and edit text.
static QStringList textsOf(QWidget* widget)
{
    QStringList texts;
    if (auto* button = qobject_cast<QPushButton*>(widget))
        texts << button->text();
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        texts << box->title();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        texts << label->text();
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        if (combo->isEditable())
            texts << combo->currentText();
    }
    return texts;
}

void tst_English::englishFits()
{
    QFETCH(QString, control);
    // At the sizes of the control table: a screen that takes the window at scale 1.
    const ScreenArea screen{QRect(0, 0, 1920, 1040), 96.0};
    const auto shown = [&](Language language) {
        UseLanguage(language);
        auto w = std::make_unique<test::Window>();
        w->screen = screen;
        w->make().setFullView(true); // the hidden panels as "全部功能" shows them
        return w;
    };
    const QStringList chinese = textsOf(shown(Language::Chinese)->control(qPrintable(control)));
    const std::unique_ptr<test::Window> w = shown(Language::English);
    QCOMPARE(w->window->scale().fonts, 1.0);
    QWidget* widget = w->control(qPrintable(control));
    const QStringList english = textsOf(widget);
    QCOMPARE(english.size(), chinese.size());

    const QFontMetrics metrics(widget->font());
    const int room = roomFor(widget);
    for (qsizetype i = 0; i < english.size(); ++i) {
        if (english[i] == chinese[i])
            continue; // numbers, codes and designer texts are the same in both
        const int width = metrics.horizontalAdvance(english[i]);
        QVERIFY2(width <= room,
                 qPrintable(QStringLiteral("\"%1\" is %2 px wide, %3 has room for %4")
                                .arg(english[i])
                                .arg(width)
                                .arg(control)
                                .arg(room)));
    }
}

void tst_English::messagesAndMonitor()
{
    {
        test::Window w(QSet<int>{}); // no port at all
        w.make();
        QCOMPARE(w.log.notices.size(), 1);
        QCOMPARE(w.log.notices[0].text, QStringLiteral("No serial port found!"));
        QCOMPARE(w.log.notices[0].title, QStringLiteral("Warning"));
    }
    test::Window w;
    frmMain& window = w.make();
    QVERIFY(
        window.windowTitle().startsWith(QStringLiteral("VX16-T Thermocouple Configuration Tool ")));
    QVERIFY(w.monitor().startsWith(QStringLiteral("This software does not support 43000 baud\n")));
    QCOMPARE(w.control<QPushButton>("Command8")->text(), QStringLiteral("Read CH1"));
    QCOMPARE(w.list("bt")->itemText(0), QStringLiteral("n/a"));

    w.click("Command8"); // the port is closed
    QCOMPARE(w.log.texts().last(), QStringLiteral("Serial port not open!"));
    w.text("Slaveaddr")->setText(QStringLiteral("300"));
    w.open();
    w.click("Command8");
    QCOMPARE(w.log.texts().last(),
             QStringLiteral("Station does not hold a usable number,\r\nenter a number within 0~247 "
                            "(0 for every module)."));
    w.text("Slaveaddr")->setText(QStringLiteral("1"));
    w.click("Command8");
    w.answer(test::frameOf("01 03 02 F8 00")); // -2048: no reading
    QTRY_VERIFY(w.monitor().contains(QStringLiteral("Received: \n01 03 02 F8 00")));
    QCOMPARE(w.text("CH1")->text(), QStringLiteral("Error"));
    QVERIFY2(w.monitor().contains(QStringLiteral("Sent: \n01 03 00 28 00 01")),
             qPrintable(w.monitor()));
}

void tst_English::splashTitleFits()
{
    frmSplash splash({});
    auto* title = splash.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(title);
    QVERIFY(title->text().startsWith(QStringLiteral("VX16-T Temperature Transmitter")));
    QVERIFY2(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= title->width(),
             qPrintable(title->text()));
}

void tst_English::pluralsCount_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("shared");
    QTest::newRow("0") << 0 << "0 modules found"
                       << ", and several modules answer at once at 0 stations";
    QTest::newRow("1") << 1 << "1 module found"
                       << ", and several modules answer at once at 1 station";
    QTest::newRow("2") << 2 << "2 modules found"
                       << ", and several modules answer at once at 2 stations";
}

void tst_English::pluralsCount()
{
    QFETCH(int, n);
    QFETCH(QString, found);
    QFETCH(QString, shared);
    // The bus search's summary, as its window asks for it.
    QCOMPARE(QCoreApplication::translate("vx16t::BusSearchWindow", "找到 %n 个模块", nullptr, n),
             found);
    QCOMPARE(QCoreApplication::translate("vx16t::BusSearchWindow",
                                         "，另有 %n 个站地址上有多个模块同时应答", nullptr, n),
             shared);
}

QTEST_MAIN(tst_English)
#include "tst_english.moc"
