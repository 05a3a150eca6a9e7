// vx16t: the desktop tool. Starts with the splash window, which opens the main window on the
// serial ports of this machine after 1.5 s; the option --port-map COMn=DEVICE (repeatable) says
// which device a port number stands for, for this run.

#include "Module1.h"
#include "QtSioLibrary.h"
#include "frmMain.h"
#include "icon.h"
#include "portmap.h"
#include "portname.h"
#include "settingsfile.h"
#include "ticks.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <string_view>

namespace {

// --help and --version only print: they are answered before the window system is opened, so that
// they work on a console without a display (the manual page is made from them at build time).
bool asksOnlyForText(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all" ||
            arg == "--version" || arg == "-v")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName("vx16t");
    QCoreApplication::setApplicationVersion(VX16T_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription("VX16-T thermocouple module configuration tool");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portMapOption(
        "port-map", "Use DEVICE as port n for this run (e.g. COM1=/tmp/vx16t/COM1).",
        "COMn=DEVICE");
    parser.addOption(portMapOption);
    if (asksOnlyForText(argc, argv)) {
        const QCoreApplication console(argc, argv);
        parser.process(console); // prints and exits
    }

    QApplication app(argc, argv);
    // The settings belong to the program by its file name: a copy under another name keeps its own.
    QApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    QApplication::setWindowIcon(vx16t::AppIcon());
    parser.process(app);

    QSettings settings = vx16t::settings::OpenOwn();
    vx16t::PortMap portMap = vx16t::PortMap::fromSettings(settings);
    for (const QString& entry : parser.values(portMapOption)) {
        const qsizetype eq = entry.indexOf('=');
        const std::optional<int> port =
            eq > 0 ? vx16t::ParsePortName(entry.left(eq)) : std::nullopt;
        if (!port) {
            std::fprintf(stderr, "vx16t: --port-map wants COMn=DEVICE, not \"%s\"\n",
                         qPrintable(entry));
            return 2;
        }
        portMap.setDevice(*port, entry.mid(eq + 1));
    }

    vx16t::QtSioLibrary library(portMap);
    vx16t::SteadyTickCounter ticks;
    vx16t::PortListSources ports; // this machine's; numbers given beyond COM64 reach the library
    ports.map = portMap;
    vx16t::Module1::Main([&]() -> QWidget* {
        return new vx16t::frmMain({library, ticks, portMap, {}, ports});
    });
    const int result = QApplication::exec();
    delete vx16t::Module1::MainWindow(); // still open when the program was ended another way
    return result;
}
