// vx16t-cli: the VX16-T's operations from the command line.

#include "cli/cli.h"
#include "cli/stopsignals.h"
#include "lang/language.h"
#include "record/rowfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>
#include <string_view>

namespace {

// The report's and the certificate's PDF need fonts, and fonts a QGuiApplication; the other
// commands do without it.
bool makesAReport(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word(argv[i]);
        if (word == "report" || word == "calibrate" || word == "commission")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (makesAReport(argc, argv)) {
        // A command-line tool shows no window: the off-screen platform, unless one is asked for.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Every row reaches standard output when written, whole, and a failed write (a full disk) is
    // seen at once and cut back to the row before it.
    const auto out = vx16t::record::RowFile::standardOutput();
    QTextStream err(stderr);
    // The language first: the help, the messages and the text output all speak it.
    const QStringList arguments = QCoreApplication::arguments();
    if (const QString error = vx16t::SetUpLanguage(arguments); !error.isEmpty()) {
        err << "vx16t-cli: " << error << '\n';
        return vx16t::cli::kExitUsage;
    }
    // Ctrl-C and SIGTERM stop the command between two requests, and the port is closed.
    vx16t::cli::CatchStopSignals();
    return vx16t::cli::Main(arguments, *out, err);
}
