#pragma once
// Where vx16t-cli writes its results: text lines, json lines and csv rows on one row file
// (standard output), each written whole at once. A write that fails is kept: the command stops and
// the tool exits with kExitUsage and the system's reason, rather than reporting success for
// output that went nowhere; a row the system took only part of is cut back where the output is a
// file (rowfile.h), so the file ends on a whole row.
//
// Each command hands its results here as they are; how they read in the run's format (--format
// text, json or csv) is decided here and nowhere else.

#include "autodetect/BusSearchEngine.h"
#include "cli/arguments.h"
#include "cli/readings.h"
#include "protocol/frame.h"
#include "record/rowfile.h"
#include "record/temperaturerow.h"
#include "serial/portlist.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx16t::cli {

class Output {
public:
    // `file` must outlive the output.
    explicit Output(record::RowFile& file, Format format = Format::Text)
        : m_file(file), m_format(format)
    {
    }

    Format format() const { return m_format; }

    // Each writes whole; false once any write has failed (nothing more is written then).
    bool text(const QString& text);
    bool json(const QJsonObject& object); // compact, one line
    bool csvRow(const QStringList& fields);
    // A line for the reader of text ("检测完成: ..."); json and csv hold only their records.
    void note(const QString& line);

    // read, and the read-back of set: the values in engineering units.
    void readings(const QList<Reading>& readings);
    // set restart: the module has taken the command.
    void restartSent();

    // watch: the header (text and csv), then a row a poll. `turns`: watch takes turns over the
    // stations of --stations, and each row names its station.
    void watchHeader(const ReadBlock& block, bool turns);
    void watchReading(const record::TemperatureRow& row, bool turns,
                      const std::vector<std::uint16_t>& temps);
    // A poll without a reading (silent: no reply, else a bad one); true when it made a row (csv,
    // or a station's row among several).
    bool watchFault(const record::TemperatureRow& row, bool turns, bool silent);

    // scan: the csv header, then what each port and rate gave ("found", "timeout", ...).
    void scanHeader();
    void scanResult(const ScanTarget& target, qint32 baud, const char* result, const QString& text,
                    const Bytes& reply);
    // The line that ends a scan that found the module (text).
    void scanFound(const ScanTarget& target, qint32 baud);

    // scan-bus: the csv header, then each find and each rate the port refused.
    void busHeader();
    void busFind(const BusSearchFind& find);
    void rateRefused(qint32 baud);

    // ports: one port of the machine.
    void port(const PortEntry& entry);

    bool failed() const { return m_failed; }
    // What the system said of the first failed write.
    const QString& error() const { return m_error; }

private:
    bool write(const QByteArray& bytes);

    record::RowFile& m_file;
    Format m_format;
    bool m_failed = false;
    QString m_error;
};

} // namespace vx16t::cli
