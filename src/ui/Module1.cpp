/*
 * Starts the program on a splash and wraps the main window's factory, so that the window is noted
 * in g_mainWindow when the splash makes it. Both windows sit in guarded pointers, which turn null
 * by themselves once a window is deleted.
 */
#include "ui/Module1.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <utility>

namespace vx16t::Module1 {

namespace {

QPointer<frmSplash> g_splash;
QPointer<QWidget> g_mainWindow;

} // namespace

void Main(MainWindowFactory makeMainWindow)
{
    SplashCountdown = true;
    g_mainWindow = nullptr;
    auto* splash = new frmSplash([make = std::move(makeMainWindow)]() {
        QWidget* window = make ? make() : nullptr;
        g_mainWindow = window;
        return window;
    });
    // Closing then deletes the splash, which clears g_splash and makes Splash() return null.
    splash->setAttribute(Qt::WA_DeleteOnClose);
    g_splash = splash;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        splash->move(area.center() - QPoint(splash->width() / 2, splash->height() / 2));
    }
    splash->show();
    splash->raise();
    splash->activateWindow();
}

frmSplash* Splash()
{
    return g_splash.data();
}

QWidget* MainWindow()
{
    return g_mainWindow.data();
}

} // namespace vx16t::Module1
