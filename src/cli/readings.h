#pragma once
// What the command-line tool reads from the module, and how each register value is shown in
// engineering units in the three output formats.

#include "protocol/registers.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx16t::cli {

enum class Format { Text, Json, Csv };

// The kinds of register value, named cli::ValueKind too by the tool's callers and tests.
using vx16t::ValueKind;

// A block of registers that one read request fetches.
struct ReadBlock {
    std::uint16_t firstRegister = 0;
    std::uint16_t count = 1;
    ValueKind kind = ValueKind::Unsigned;
    QString key;          // text and csv name; for channel values the prefix before the number
    QString jsonKey;      // json name; for a block of channels the name of the array
    int firstChannel = 0; // 1..8 for channel values, 0 for a value of the module
};

// The blocks of `read WHAT`, in the order `read all` reads them; an empty list for a word that
// names none.
QList<ReadBlock> ReadSpecsFor(const QString& what);
QStringList ReadWords();
// One channel's offset or type (the read-back of a single-channel set).
ReadBlock ChannelSpec(ValueKind kind, int channel);

// The registers that a read brought back.
struct Reading {
    ReadBlock block;
    std::vector<std::uint16_t> registers;
};

// One value in each format. known is false for a code outside the module's lists.
struct ShownValue {
    QString text;
    QString csv;
    QJsonValue json;
    bool known = true;
};
ShownValue ShowValue(ValueKind kind, std::uint16_t raw);

// The name of register i of a reading in text and csv ("CH3", "offset_CH3", "station").
QString ColumnName(const ReadBlock& block, int i);

// The readings as one json object: a block of channels as an array under its json name, a single
// value under its name ("offset_CH3" for one channel's).
QJsonObject ReadingsJson(const QList<Reading>& readings);
// The readings as a csv table: the column names and the values, in reading order.
struct CsvTable {
    QStringList names;
    QStringList values;
};
CsvTable ReadingsCsv(const QList<Reading>& readings);

// The readings as text ("name  value" lines), json (one compact object) or csv (a header row and
// a value row). Each ends with a line break.
QString FormatReadings(const QList<Reading>& readings, Format format);

// A list of codes that no entry of the module's lists matches, as "type_CH3 = 12" items.
QStringList UnknownCodes(const QList<Reading>& readings);

} // namespace vx16t::cli
