#pragma once
// vx16t-cli: the module's operations from the command line. Every request is built by the same
// catalogue as the window's buttons; replies are checked in full and shown in engineering units.

#include "catalogue.h"
#include "fields.h"
#include "readings.h"
#include "rtuclient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx16t::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,     // the command line, or the port cannot be used
    kExitNoReply = 2,   // nothing came back in time
    kExitBadReply = 3,  // a reply that is wrong, or a set that the module did not hold
    kExitException = 4, // the module answered with a Modbus exception
};

// A write and what it should leave in the module.
struct SetPlan {
    const Operation* write = nullptr;
    FieldValues fields;
    std::optional<ReadBlock> readBack;    // none for the restart
    std::vector<std::uint16_t> expected; // the registers the read-back should give
    bool takesEffectAtRestart =
        false; // the station and line settings: stored now, used after a restart
};

struct Command {
    enum class Verb { Read, Set, Watch, Scan } verb = Verb::Read;
    QList<ReadBlock> reads; // Read
    SetPlan set;           // Set, restart included
};

struct ScanTarget {
    QString label;  // "COM3" or the device path given
    QString device; // empty when the port map has no device for the port
};

struct Options {
    QString port;   // as given: COMn or a device path
    QString device; // what it resolves to
    LineSettings line;
    std::uint8_t station = 0;
    int timeoutMs = 500;
    bool timeoutGiven = false;
    int retries = 1;
    Format format = Format::Text;
    bool verbose = false;
    int intervalMs = 1000;
    int count = 0; // watch: rows to take, 0 until stopped
    QList<ScanTarget> scanTargets;
    QList<qint32> scanBauds;
    Command command;
};

struct ParseResult {
    std::optional<Options> options; // set when there is something to run
    int exitCode = kExitOk;
    QString out;   // help or version text
    QString error; // what is wrong with the command line
};

// Reads the arguments (the program name first) into options and a checked command; nothing is
// opened yet. A usage error comes back as exitCode kExitUsage with its message.
ParseResult ParseArguments(const QStringList& arguments);

// The device behind a --port text: COMn (any case) through the port map, anything else as a
// device path. Empty when the port map has no device for that number.
QString ResolvePort(const QString& port);

// The frame of one catalogue operation sent to `station`: the window's command text for these
// fields, with its station byte replaced, also where the window fixes it at 0. std::nullopt when
// the fields cannot be encoded.
std::optional<Bytes> RequestFrame(const Operation& op, FieldValues fields, std::uint8_t station);

// Runs the command; the result is the exit code.
int Run(const Options& options, QTextStream& out, QTextStream& err);

// ParseArguments, then Run.
int Main(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The scan's probe: station 0 reads the probe registers, 00 03 00 00 00 05 84 18 on the line.
Bytes ScanProbeFrame();
// The rates the scan tries on each port, slowest first.
QList<qint32> DefaultScanBauds();

} // namespace vx16t::cli
