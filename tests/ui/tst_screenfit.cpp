// Every window lies on the screen's free area: a window larger than the area is cut to it (not
// below its least size, its title bar kept on the screen), one that sticks out is moved on to it,
// one that fits stays where it was put.

#include "ui/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace vx16t;

class tst_ScreenFit : public QObject {
    Q_OBJECT
private slots:
    void fitted_data();
    void fitted();
    void shownWindowFitsTheScreen();
};

void tst_ScreenFit::fitted_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QRect>("expected");
    // A free area of 1366 x 728 below a 40-pixel panel; frames of 4 pixels and a 30-pixel title.
    QTest::newRow("trend at 144 dpi is cut to the area")
        << QRect(100, 100, 1650, 930) << QSize(400, 300) << false << QRect(4, 70, 1358, 694);
    QTest::newRow("fits: stays where it was put")
        << QRect(200, 150, 560, 420) << QSize() << false << QRect(200, 150, 560, 420);
    QTest::newRow("sticks out right and below: moved on")
        << QRect(1000, 600, 560, 420) << QSize() << false << QRect(802, 344, 560, 420);
    QTest::newRow("above and left of the area: moved on")
        << QRect(-300, 0, 560, 420) << QSize() << false << QRect(4, 70, 560, 420);
    QTest::newRow("least size larger than the area: title bar kept on it")
        << QRect(0, 0, 1650, 930) << QSize(1500, 800) << false << QRect(4, 70, 1500, 800);
    QTest::newRow("centred") << QRect(0, 0, 560, 420) << QSize() << true
                             << QRect(403, 207, 560, 420);
}

void tst_ScreenFit::fitted()
{
    QFETCH(QRect, geometry);
    QFETCH(QSize, minimum);
    QFETCH(bool, centre);
    QFETCH(QRect, expected);
    const QRect available(0, 40, 1366, 728);
    const QMargins frame(4, 30, 4, 4);
    QCOMPARE(FittedGeometry(geometry, frame, minimum, available, centre), expected);
}

void tst_ScreenFit::shownWindowFitsTheScreen()
{
    WindowFitter::install();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(available.size() * 2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(available.contains(window.frameGeometry()) || available.contains(window.geometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(available.width())
                            .arg(available.height())));
}

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
