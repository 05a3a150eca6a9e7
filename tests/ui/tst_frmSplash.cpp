// The start of the program: the splash window's countdown, its clicks and hover colours, and the
// main window it makes (a stand-in widget here).

#include "ui/Module1.h"
#include "ui/frmSplash.h"
#include "ui/maker.h"
#include "ui/splashart.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace vx16t;

namespace {

// Stands in for the desktop's default program for http addresses.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

QColor colourOfUrl(const frmSplash* splash)
{
    return splash->findChild<QLabel*>("labURL")->palette().color(QPalette::WindowText);
}

QPoint pictureSpot()
{
    return {400, 300};
}

// The pointer moving over a widget with no button down, delivered as the window system does:
// a widget that does not track the pointer passes the move on to its parent.
void movePointer(QWidget* widget, QPoint spot)
{
    QMouseEvent move(QEvent::MouseMove, spot, widget->mapToGlobal(spot), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestFrmSplash : public QObject {
    Q_OBJECT

    int m_made = 0;
    QPointer<QWidget> m_main;

    void start()
    {
        Module1::Main([this]() -> QWidget* {
            ++m_made;
            auto* window = new QWidget;
            window->setWindowTitle(QStringLiteral("stand-in main window"));
            window->resize(636, 568);
            m_main = window;
            return window;
        });
    }

private slots:
    void init() { m_made = 0; }

    void cleanup()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void splashWindow()
    {
        start();
        frmSplash* splash = Module1::Splash();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->size(), QSize(801, 712));
        QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash->windowType(), Qt::Tool); // no task-bar entry of its own
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(splash->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(splash->geometry().center().y() - screen.center().y()) <= 1);

        QCOMPARE(splash->findChild<QLabel*>("Label1")->text(),
                 QString("VX16-T温度变送模块调试软件 Kelvaro V1.0"));
        QCOMPARE(splash->findChild<QLabel*>("labURL")->text(), QString(kMakerUrl));
        auto* frame = splash->findChild<QGroupBox*>("Frame1");
        QCOMPARE(frame->title(), QString("版权信息"));
        QCOMPARE(frame->geometry(), QRect(0, 642, 802, 67));
        const QPixmap picture = SplashPicture();
        QCOMPARE(picture.size(), QSize(800, 641));
        QVERIFY(Module1::SplashCountdown);
        QVERIFY(splash->countdownRunning());
    }

    void normalStart()
    {
        QElapsedTimer clock;
        clock.start();
        start();
        QPointer<frmSplash> splash = Module1::Splash();
        QTRY_VERIFY_WITH_TIMEOUT(m_main, 8000);
        const qint64 shownAt = clock.elapsed();
        QVERIFY2(shownAt >= 1400, qPrintable(QString::number(shownAt)));
        QVERIFY(splash && splash->isVisible()); // both are open for a moment
        QVERIFY(m_main->isVisible());
        QVERIFY(!Module1::SplashCountdown);
        QCOMPARE(Module1::MainWindow(), m_main.data());

        QTRY_VERIFY_WITH_TIMEOUT(!splash, 8000);
        const qint64 closedAfter = clock.elapsed() - shownAt;
        QVERIFY2(closedAfter >= 400, qPrintable(QString::number(closedAfter)));
        QVERIFY(m_main && m_main->isVisible());
        QCOMPARE(m_made, 1);
    }

    // Before the 15th tick a click on the picture ends the program: the event loop quits and no
    // main window is ever made.
    void clickOnPictureBeforeMainWindow()
    {
        start();
        QPointer<frmSplash> splash = Module1::Splash();
        QTimer::singleShot(500, splash, [splash] {
            QTest::mouseClick(splash, Qt::LeftButton, {}, pictureSpot());
        });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); }); // a watchdog
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!splash);
        QTest::qWait(1500); // past the 15th tick
        QCOMPARE(m_made, 0);
    }

    void clickOnPictureAfterMainWindow()
    {
        start();
        QPointer<frmSplash> splash = Module1::Splash();
        QTRY_VERIFY_WITH_TIMEOUT(m_main, 8000);
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        QTest::mouseClick(splash, Qt::LeftButton, {}, pictureSpot());
        QTRY_VERIFY(!splash);
        QVERIFY(m_main->isVisible());
        QCOMPARE(lastClosed.count(), 0);
    }

    // Clicks on the frame strip and its labels do not close the splash.
    void clickOnFrameStrip_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QPoint>("spot");
        QTest::newRow("Frame1") << QString("Frame1") << QPoint(700, 50);
        QTest::newRow("Label1") << QString("Label1") << QPoint(10, 8);
    }

    void clickOnFrameStrip()
    {
        QFETCH(QString, control);
        QFETCH(QPoint, spot);
        start();
        QPointer<frmSplash> splash = Module1::Splash();
        QTest::mouseClick(splash->findChild<QWidget*>(control), Qt::LeftButton, {}, spot);
        QTest::qWait(50);
        QVERIFY(splash);
        QVERIFY(splash->countdownRunning());
    }

    // Between the 15th and the 20th tick a click on the frame strip or its labels activates the
    // splash again; the countdown goes on all the same and the splash closes at its time, leaving
    // the main window.
    void clickOnFrameStripAfterMainWindow_data()
    {
        QTest::addColumn<QString>("control"); // empty: the activation alone
        QTest::addColumn<QPoint>("spot");
        QTest::newRow("Frame1") << QString("Frame1") << QPoint(700, 50);
        QTest::newRow("Label1") << QString("Label1") << QPoint(10, 8);
        QTest::newRow("activation") << QString() << QPoint();
    }

    void clickOnFrameStripAfterMainWindow()
    {
        QFETCH(QString, control);
        QFETCH(QPoint, spot);
        QElapsedTimer clock;
        start();
        QPointer<frmSplash> splash = Module1::Splash();
        QTRY_VERIFY_WITH_TIMEOUT(m_main, 8000);
        clock.start();
        if (!control.isEmpty())
            QTest::mouseClick(splash->findChild<QWidget*>(control), Qt::LeftButton, {}, spot);
        QEvent activate(QEvent::WindowActivate); // as the window system does after such a click
        QCoreApplication::sendEvent(splash, &activate);
        QVERIFY(splash->countdownRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!splash, 8000);
        QVERIFY2(clock.elapsed() >= 300,
                 qPrintable(QString::number(clock.elapsed()))); // at its time
        QVERIFY(m_main && m_main->isVisible());
        QCOMPARE(m_made, 1);
    }

    void urlColour()
    {
        start();
        frmSplash* splash = Module1::Splash();
        auto* url = splash->findChild<QLabel*>("labURL");
        auto* frame = splash->findChild<QGroupBox*>("Frame1");
        auto* title = splash->findChild<QLabel*>("Label1");
        const QColor initial = colourOfUrl(splash);

        movePointer(title, QPoint(5, 5));
        QCOMPARE(colourOfUrl(splash), initial);
        movePointer(url, QPoint(5, 5));
        QCOMPARE(colourOfUrl(splash), QColor(0, 0, 255));
        movePointer(title, QPoint(6, 6)); // straight onto Label1: stays blue
        QCOMPARE(colourOfUrl(splash), QColor(0, 0, 255));
        movePointer(splash, pictureSpot()); // onto the picture: stays blue
        QCOMPARE(colourOfUrl(splash), QColor(0, 0, 255));
        movePointer(frame, QPoint(700, 50)); // the frame strip itself
        QCOMPARE(colourOfUrl(splash), QColor(0, 0, 0));
        movePointer(url, QPoint(6, 6));
        QCOMPARE(colourOfUrl(splash), QColor(0, 0, 255));
    }

    // A click on the address opens it with the default program; the countdown goes on.
    void urlClickOpensAddress()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        start();
        QPointer<frmSplash> splash = Module1::Splash();
        QTest::mouseClick(splash->findChild<QLabel*>("labURL"), Qt::LeftButton, {}, QPoint(5, 5));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QString(kMakerUrl))});
        QVERIFY(splash);
        QVERIFY(splash->countdownRunning());
    }
};

QTEST_MAIN(TestFrmSplash)
#include "tst_frmSplash.moc"
