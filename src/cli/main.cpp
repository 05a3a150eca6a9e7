// vx16t-cli: the VX16-T's operations from the command line.

#include "cli.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return vx16t::cli::Main(app.arguments(), out, err);
}
