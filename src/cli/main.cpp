// vx16t-cli: the VX16-T's operations from the command line.

#include "cli.h"
#include "language.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Unbuffered, so that every row reaches standard output when written and a failed write (a
    // full disk) is seen at once.
    QFile out;
    if (!out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered))
        return vx16t::cli::kExitUsage;
    QTextStream err(stderr);
    // The language first: the help, the messages and the text output all speak it.
    if (const QString error = vx16t::SetUpLanguage(app.arguments()); !error.isEmpty()) {
        err << "vx16t-cli: " << error << '\n';
        return vx16t::cli::kExitUsage;
    }
    return vx16t::cli::Main(app.arguments(), out, err);
}
