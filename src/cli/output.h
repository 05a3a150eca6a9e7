#pragma once
// Where vx16t-cli writes its results: text lines, json lines and csv rows on one device (standard
// output), each written at once. A write that fails is kept: the command stops and the tool exits
// with kExitUsage and the reason, rather than reporting success for output that went nowhere.

#include "csvwriter.h"

#include <QIODevice>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vx16t::cli {

class Output {
public:
    // `device` must be open for writing and outlive the output.
    explicit Output(QIODevice& device) : m_device(device), m_csv(device) {}

    // Each writes and flushes; false once any write has failed (nothing more is written then).
    bool text(const QString& text);
    bool json(const QJsonObject& object); // compact, one line
    bool csvRow(const QStringList& fields);

    bool failed() const { return m_failed; }
    // What the device said of the first failed write.
    const QString& error() const { return m_error; }

private:
    bool note(const record::WriteResult& result);

    QIODevice& m_device;
    record::CsvWriter m_csv;
    bool m_failed = false;
    QString m_error;
};

} // namespace vx16t::cli
