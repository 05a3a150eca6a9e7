// vx16t: the desktop tool. Starts with the splash window, which opens the main window on the
// serial ports of this machine after 1.5 s; the option --port-map COMn=DEVICE (repeatable) says
// which device a port number stands for, for this run, and --lang zh|en the language.

#include "lang/language.h"
#include "report/fonts.h"
#include "serial/QtSioLibrary.h"
#include "serial/portmap.h"
#include "serial/portname.h"
#include "serial/settingsfile.h"
#include "serial/ticks.h"
#include "ui/MainWindow.h"
#include "ui/Module1.h"
#include "ui/ScreenFit.h"
#include "ui/icon.h"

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

// The options, described in the running language.
struct Options {
    QCommandLineParser parser;
    QCommandLineOption portMap{
        "port-map",
        QCoreApplication::translate("vx16t",
                                    "本次运行以 DEVICE 作为端口 n (例如 COM1=/tmp/vx16t/COM1)。"),
        "COMn=DEVICE"};

    Options()
    {
        parser.setApplicationDescription(
            QCoreApplication::translate("vx16t", "VX16-T 热电偶模块调试软件"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(portMap);
        parser.addOption(vx16t::LanguageOption());
    }
};

// The language of the run is set up first, so that the help and every message speak it.
int languageFailure(const QString& error)
{
    std::fprintf(stderr, "vx16t: %s\n", qPrintable(error));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName("vx16t");
    QCoreApplication::setApplicationVersion(VX16T_VERSION);

    if (asksOnlyForText(argc, argv)) {
        const QCoreApplication console(argc, argv);
        if (const QString error = vx16t::SetUpLanguage(console.arguments()); !error.isEmpty())
            return languageFailure(error);
        Options options;
        options.parser.process(console); // prints and exits
    }

    QApplication app(argc, argv);
    if (const QString error = vx16t::SetUpLanguage(app.arguments()); !error.isEmpty())
        return languageFailure(error);
    // The windows beside the described one, the menu bar and the dialogs speak in the desktop's
    // font, with a face in front where the desktop's draws "℃" blank.
    QApplication::setFont(vx16t::WithFacesThatDraw(QApplication::font()));
    vx16t::WindowFitter::install();
    // The settings belong to the program by its file name: a copy under another name keeps its own.
    QApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    QApplication::setWindowIcon(vx16t::AppIcon());
    Options options;
    options.parser.process(app);

    QSettings settings = vx16t::settings::OpenOwn();
    vx16t::PortMap portMap = vx16t::PortMap::fromSettings(settings);
    for (const QString& entry : options.parser.values(options.portMap)) {
        const qsizetype eq = entry.indexOf('=');
        const std::optional<int> port =
            eq > 0 ? vx16t::ParsePortName(entry.left(eq)) : std::nullopt;
        if (!port) {
            std::fprintf(stderr, "vx16t: %s\n",
                         qPrintable(QCoreApplication::translate(
                                        "vx16t", "--port-map 应为 COMn=DEVICE，而不是 \"%1\"")
                                        .arg(entry)));
            return 2;
        }
        portMap.setDevice(*port, entry.mid(eq + 1));
    }

    vx16t::QtSioLibrary library(portMap);
    vx16t::SteadyTickCounter ticks;
    vx16t::PortListSources ports; // this machine's; numbers given beyond COM64 reach the library
    ports.map = portMap;
    vx16t::Module1::Main([&]() -> QWidget* {
        return vx16t::MakeMainWindow({library, ticks, portMap, {}, ports}).release();
    });
    const int result = QApplication::exec();
    delete vx16t::Module1::MainWindow(); // still open when the program was ended another way
    return result;
}
