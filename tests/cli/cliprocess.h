#pragma once
// The command-line tool run as a program, as the tests of the CLI and of the lines drive it. The
// test target defines VX16T_CLI_PROGRAM, the path of the built vx16t-cli.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vx16t {

struct CliResult {
    int exitCode = -1; // -1: it crashed, or did not end in time and was killed
    QString out;
    QString err;
};

// Starts `program` (the tool, or a copy of it) with `arguments` in `process` (its environment,
// output file or child set-up already made by the caller), waits up to `timeoutMs` for it to end,
// and collects what it said.
inline CliResult RunProgram(QProcess& process, const QString& program, const QStringList& arguments,
                            int timeoutMs)
{
    process.start(program, arguments);
    CliResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// RunProgram with the built tool.
inline CliResult RunCli(QProcess& process, const QStringList& arguments, int timeoutMs)
{
    return RunProgram(process, QStringLiteral(VX16T_CLI_PROGRAM), arguments, timeoutMs);
}

} // namespace vx16t
