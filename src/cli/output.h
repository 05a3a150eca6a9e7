#pragma once
// Where vx16t-cli writes its results: text lines, json lines and csv rows on one row file
// (standard output), each written whole at once. A write that fails is kept: the command stops and
// the tool exits with kExitUsage and the system's reason, rather than reporting success for
// output that went nowhere; a row the system took only part of is cut back where the output is a
// file (rowfile.h), so the file ends on a whole row.

#include "record/rowfile.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vx16t::cli {

class Output {
public:
    // `file` must outlive the output.
    explicit Output(record::RowFile& file) : m_file(file) {}

    // Each writes whole; false once any write has failed (nothing more is written then).
    bool text(const QString& text);
    bool json(const QJsonObject& object); // compact, one line
    bool csvRow(const QStringList& fields);

    bool failed() const { return m_failed; }
    // What the system said of the first failed write.
    const QString& error() const { return m_error; }

private:
    bool write(const QByteArray& bytes);

    record::RowFile& m_file;
    bool m_failed = false;
    QString m_error;
};

} // namespace vx16t::cli
