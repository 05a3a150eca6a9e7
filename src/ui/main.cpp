// vx16t: the desktop tool. Starts with the splash window, which opens the main window on the
// serial ports of this machine after 1.5 s; the option --port-map COMn=DEVICE (repeatable) says
// which device a port number stands for, for this run.

#include "frmMain.h"
#include "icon.h"
#include "portmap.h"
#include "Module1.h"
#include "QtSioLibrary.h"
#include "ticks.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("vx16t");
    QApplication::setWindowIcon(vx16t::AppIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription("VX16-T thermocouple module configuration tool");
    parser.addHelpOption();
    const QCommandLineOption portMapOption(
        "port-map", "Use DEVICE as port n for this run (e.g. COM1=/tmp/vx16t/COM1).", "COMn=DEVICE");
    parser.addOption(portMapOption);
    parser.process(app);

    vx16t::PortMap portMap = vx16t::PortMap::fromSettings();
    for (const QString& entry : parser.values(portMapOption)) {
        const qsizetype eq = entry.indexOf('=');
        const int port = eq > 0 ? vx16t::frmMain::PortNumberOfEntry(entry.left(eq).toUpper()) : 0;
        if (port <= 0) {
            std::fprintf(stderr, "vx16t: --port-map wants COMn=DEVICE, not \"%s\"\n", qPrintable(entry));
            return 2;
        }
        portMap.setDevice(port, entry.mid(eq + 1));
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
