// Every text that a control of the window shows, in English, fits the control at the size the
// control table gives it: captions of buttons, frames and labels, the type lists' "请选择" and
// every list entry. The window is built from the table; the room is what the style leaves for
// the text, the text's width comes from QFontMetrics in the control's own font.

#include "controls.h"
#include "language.h"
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

class tst_Captions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        test::privateConfigHome();
        QVERIFY(UseLanguage(Language::English));
    }
    void cleanupTestCase() { UseLanguage(Language::Chinese); }
    void englishFits_data();
    void englishFits();
};

void tst_Captions::englishFits_data()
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

void tst_Captions::englishFits()
{
    QFETCH(QString, control);
    test::Window w;
    frmMain& window = w.make();
    window.setFullView(true); // the hidden panels as "全部功能" shows them
    QWidget* widget = window.findChild<QWidget*>(control);
    QVERIFY(widget);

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
    const QFontMetrics metrics(widget->font());
    const int room = roomFor(widget);
    for (const QString& text : texts) {
        const int width = metrics.horizontalAdvance(text);
        QVERIFY2(width <= room,
                 qPrintable(QStringLiteral("\"%1\" is %2 px wide, %3 has room for %4")
                                .arg(text)
                                .arg(width)
                                .arg(control)
                                .arg(room)));
    }
}

QTEST_MAIN(tst_Captions)
#include "tst_captions.moc"
