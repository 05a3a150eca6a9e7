#pragma once
// The command line of vx16t-cli: options, the command and its values, all checked before anything
// is opened. Every request a command will make is looked up in the catalogue here, so a command
// that parses has all its operations.

#include "cli/readings.h"
#include "protocol/catalogue.h"
#include "protocol/fields.h"
#include "serial/rtuclient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx16t::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,      // the command line, the port, or the output cannot be used
    kExitNoReply = 2,    // nothing came back in time
    kExitBadReply = 3,   // a reply that is wrong, or a set that the module did not hold
    kExitException = 4,  // the module answered with a Modbus exception
    kExitIncomplete = 5, // report: written, but some of its reads failed; profile apply: written,
                         // but not everything read back as written
    kExitDifferent = 6,  // profile check: the module differs from the profile
};

// The module's own range for an offset, in tenths of a degree: -12.8 to 12.7.
inline constexpr int kOffsetLowTenths = -128;
inline constexpr int kOffsetHighTenths = 127;

// A block to read and the catalogue operation that reads it.
struct PlannedRead {
    ReadBlock block;
    const Operation* op = nullptr; // never null in a parsed command
};

// A write and what it should leave in the module.
struct SetPlan {
    const Operation* write = nullptr;
    FieldValues fields;
    std::optional<PlannedRead> readBack; // none for the restart
    std::vector<std::uint16_t> expected; // the registers the read-back should give
    bool takesEffectAtRestart =
        false; // the station and line settings: stored now, used after a restart
};

struct Command {
    enum class Verb {
        Read,
        Set,
        Watch,
        Scan,
        ScanBus,
        Report,
        Ports,
        Profile,
        Calibrate,
        Commission
    } verb = Verb::Read;
    enum class ProfileAction { Save, Check, Apply } profileAction = ProfileAction::Save;
    QList<PlannedRead> reads; // Read and Watch
    SetPlan set;              // Set, restart included
};

struct ScanTarget {
    QString label;  // "COM3" or the device path given
    QString device; // empty when the port map has no device for the port
};

struct Options {
    QString port;   // as given: COMn (upper case) or a device path
    QString device; // what it resolves to
    LineSettings line;
    std::uint8_t station = 0;
    int timeoutMs = 500;
    bool timeoutGiven = false;
    int retries = 1;
    Format format = Format::Text;
    bool verbose = false;
    int intervalMs = 1000;
    int count = 0; // watch: rows to write (with --stations: rows per station), 0 until stopped
    // report: the file and its kind.
    enum class ReportFormat { Html, Json, Pdf } reportFormat = ReportFormat::Html;
    QString output;
    QString profilePath; // profile: the file, "-" for standard output (save)
    // calibrate: the reference in tenths of a degree, the channels (1..8), the samples per
    // channel, and whether the new offsets are written; the certificate goes to `output`.
    int referenceTenths = 0;
    std::vector<int> calibrateChannels;
    int samples = 10;
    bool applyOffsets = false;
    // commission: the first station to give, and the log (CSV); the profile in profilePath, the
    // modules in count (1 unless given), the factory settings in station and line.
    int firstStation = 1;
    QString logPath;
    QList<ScanTarget> scanTargets;
    QList<qint32> scanBauds; // scan and scan-bus
    // scan-bus: the stations to ask; watch: the stations it polls in turn (empty: --station).
    QString busStationsText; // as given, "1-247"
    std::vector<std::uint8_t> busStations;
    // scan-bus: each station's reply time-out from --reply-timeout (or --timeout), else the
    // search's own, which lets a module answer 100 ms after the request.
    std::optional<int> busReplyTimeoutMs;
    Command command;
};

struct ParseResult {
    std::optional<Options> options; // set when there is something to run
    int exitCode = kExitOk;
    QString out;     // help or version text
    QString error;   // what is wrong with the command line
    QString warning; // something to tell that does not stop the run (a settings file unread)
};

// Reads the arguments (the program name first) into options and a checked command; nothing is
// opened yet. A usage error comes back as exitCode kExitUsage with its message.
ParseResult ParseArguments(const QStringList& arguments);

// Whether the arguments ask for a PDF (report, or a calibration certificate or commissioning
// report given a .pdf output): only then does the program load the PDF module and run as a GUI
// application. Decided before the language is set up; nothing is printed.
bool WritesPdf(const QStringList& arguments);

// What is wrong with the settings file that holds the port map, or nothing when it reads (or
// does not exist). Qt reads the file once while it is unchanged: ask before the port map is used.
std::optional<QString> SettingsProblem();

// The rates scan-bus tries for "--bauds all": every rate a module can be set to.
QList<qint32> ModuleScanBauds();

// The rates the scan tries on each port, slowest first (the scan's own list, 56000 included:
// the port refuses it and the scan goes on).
QList<qint32> DefaultScanBauds();

} // namespace vx16t::cli
