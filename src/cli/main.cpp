// vx16t-cli: the VX16-T's operations from the command line.

#include "cli/cli.h"
#include "cli/stopsignals.h"
#include "lang/language.h"
#include "record/rowfile.h"
#include "report/pdfmodule.h"

#include <QCoreApplication>
#include <QTextStream>
#include <memory>

int main(int argc, char** argv)
{
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    // A PDF needs fonts, and fonts a GUI application, which the PDF module makes: only a command
    // that writes one loads it. When it cannot be loaded the command says so before it opens the
    // line.
    if (vx16t::cli::WritesPdf(QCoreApplication::arguments()) &&
        vx16t::report::PdfModuleProblem().isEmpty()) {
        app.reset();
        app = vx16t::report::MakePdfApplication(argc, argv);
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
