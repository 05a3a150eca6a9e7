// Renders the main window off screen into a PNG, for looking at the layout without a display:
//   QT_QPA_PLATFORM=offscreen ui_screenshot OUT.png [full] [screen=WIDTHxHEIGHT]
// With "full", the window shows all functions (the menu's "全部功能"). With "screen=", the window
// fits itself to a screen whose free area is that many device pixels (1366x728: a 1366 x 768
// screen with its taskbar) instead of the platform's screen. QT_FONT_DPI=144 gives the fonts of
// a 144-dpi screen. The window runs over the test fake with one port; it never touches a serial
// device. The language is the system's, as in the tool: LANG=en_US.UTF-8 shows the English
// window.

#include "lang/language.h"
#include "uitest.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    bool full = false;
    std::optional<QSize> screenPixels;
    bool usage = argc < 2;
    for (int i = 2; i < argc && !usage; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("^screen=(\\d+)x(\\d+)$")).match(arg);
        if (arg == QLatin1String("full"))
            full = true;
        else if (size.hasMatch())
            screenPixels = QSize(size.captured(1).toInt(), size.captured(2).toInt());
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: ui_screenshot OUT.png [full] [screen=WIDTHxHEIGHT]\n");
        return 2;
    }
    vx16t::SetUpLanguage({QString::fromLocal8Bit(argv[0])});
    vx16t::test::privateConfigHome();
    vx16t::test::Window w({1});
    if (screenPixels) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double ratio = screen->devicePixelRatio();
        w.screen = vx16t::ScreenArea{QRect(0, 0, static_cast<int>(screenPixels->width() / ratio),
                                           static_cast<int>(screenPixels->height() / ratio)),
                                     screen->logicalDotsPerInchY()};
    }
    vx16t::frmMain& window = w.make();
    w.list("ComboPort")->setCurrentIndex(0);
    window.setFullView(full);
    window.show();
    QApplication::processEvents();
    const QPixmap picture = window.grab();
    std::printf("%dx%d device pixels, scale %.3f (fonts %.3f)\n", picture.width(), picture.height(),
                window.scale().pixels * picture.devicePixelRatio(), window.scale().fonts);
    return picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
