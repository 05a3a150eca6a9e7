// Renders the main window off screen into a PNG, for looking at the layout without a display:
//   QT_QPA_PLATFORM=offscreen ui_screenshot OUT.png [full]
// With "full", the window shows all functions (the menu's "全部功能"). The language is the
// system's, as in the tool: LANG=en_US.UTF-8 shows the English window.
// The window runs over the test fake with one port; it never touches a serial device.

#include "language.h"
#include "uitest.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "full") == 0)) {
        std::fprintf(stderr, "usage: ui_screenshot OUT.png [full]\n");
        return 2;
    }
    vx16t::SetUpLanguage({QString::fromLocal8Bit(argv[0])});
    vx16t::test::privateConfigHome();
    vx16t::test::Window w({1});
    vx16t::frmMain& window = w.make();
    w.list("ComboPort")->setCurrentIndex(0);
    window.setFullView(argc == 3);
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
