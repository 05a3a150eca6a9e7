// The faces the windows draw in: "℃" comes out with an outline, whatever CJK face the desktop's
// font resolves to, and the described window's "宋体" is a Song/Ming face that has it.

#include "report/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

using namespace vx16t;

class tst_Fonts : public QObject {
    Q_OBJECT
private slots:
    void blankSignIsReplaced_data();
    void blankSignIsReplaced();
    void songtiDrawsTheDegreeSign();
};

void tst_Fonts::blankSignIsReplaced_data()
{
    QTest::addColumn<QString>("family");
    // WenQuanYi Micro Hei maps "℃" to an empty outline; the others draw it.
    QTest::newRow("WenQuanYi Micro Hei") << QStringLiteral("WenQuanYi Micro Hei");
    QTest::newRow("AR PL UMing CN") << QStringLiteral("AR PL UMing CN");
    QTest::newRow("DejaVu Sans") << QStringLiteral("DejaVu Sans");
}

void tst_Fonts::blankSignIsReplaced()
{
    QFETCH(QString, family);
    if (!QFontDatabase::families().contains(family))
        QSKIP("the face is not installed");
    QFont desktop(family, 10);
    const QFont chosen = WithFacesThatDraw(desktop);
    QVERIFY(DrawsAll(chosen, QStringLiteral("CH1(℃)")));
    // A face that draws every sign is kept as it is.
    if (DrawsAll(desktop, QString::fromUtf8(kGlyphProbe)))
        QCOMPARE(chosen.families(), desktop.families());
}

void tst_Fonts::songtiDrawsTheDegreeSign()
{
    const QFont songti = SongtiFont(9);
    QVERIFY(DrawsAll(songti, QStringLiteral("实时温度(℃)")));
    // Spaces draw nothing in any face and are no missing glyph.
    QVERIFY(DrawsAll(songti, QStringLiteral("温度 (℃)")));
    // The first family of the list that is installed is the one drawn: a Song/Ming face.
    const QString drawn = QFontInfo(songti).family();
    QVERIFY2(drawn.contains(QLatin1String("Ming")) || drawn.contains(QLatin1String("Serif")) ||
                 drawn == QLatin1String("SimSun"),
             qPrintable(drawn));
}

QTEST_MAIN(tst_Fonts)
#include "tst_fonts.moc"
