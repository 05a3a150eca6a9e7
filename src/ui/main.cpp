// vx16t: the desktop tool. Starts with the splash window, which opens the main window on the
// serial ports of this machine after 1.5 s; the option --port-map COMn=DEVICE (repeatable) says
// which device a port number stands for, for this run.

#include "Module1.h"
#include "QtSioLibrary.h"
#include "frmMain.h"
#include "icon.h"
#include "portmap.h"
#include "portname.h"
#include "ticks.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The settings belong to the program by its file name: a copy under another name keeps its own.
    QApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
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
        const std::optional<int> port =
            eq > 0 ? vx16t::ParsePortName(entry.left(eq)) : std::nullopt;
        if (!port) {
            std::fprintf(stderr, "vx16t: --port-map wants COMn=DEVICE, not \"%s\"\n", qPrintable(entry));
            return 2;
        }
        portMap.setDevice(*port, entry.mid(eq + 1));
    }

    vx16t::QtSioLibrary library(portMap);
    vx16t::SteadyTickCounter ticks;
    vx16t::Module1::Main([&]() -> QWidget* { return new vx16t::frmMain({library, ticks, portMap, {}}); });
    const int result = QApplication::exec();
    delete vx16t::Module1::MainWindow(); // still open when the program was ended another way
    return result;
}
