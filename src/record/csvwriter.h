#pragma once
// Comma-separated rows onto a device (a file, standard output): each field quoted when it needs
// to be, each row written and flushed at once, so a recording cut short keeps every row it has
// told of, and a full disk or a closed pipe is told at the row that met it.

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace vx16t::record {

// What one row write came to: ok, or what the device said.
struct WriteResult {
    bool ok = true;
    QString error; // the device's error text when !ok
    explicit operator bool() const { return ok; }
};

class CsvWriter {
public:
    // Writes to `device`, which must be open for writing and outlive the writer.
    explicit CsvWriter(QIODevice& device) : m_device(device) {}

    // Writes the fields as one row ended by "\n", UTF-8, and flushes a file device. A field with
    // a comma, a double quote, a line break or a leading or trailing space is put in double quotes
    // with its quotes doubled. Fails when the device takes fewer bytes than the row has or the
    // flush fails; the row may then be partly written.
    WriteResult writeRow(const QStringList& fields);

    // The row's text as writeRow writes it, line break included.
    static QByteArray rowText(const QStringList& fields);

private:
    QIODevice& m_device;
};

} // namespace vx16t::record
