/*
 * Forms a whole row as UTF-8 text, hands it to the device in one write and reports success only if
 * every byte was taken and a file device also flushed.
 */
#include "record/csvwriter.h"

#include <QCoreApplication>
#include <QFileDevice>

namespace vx16t::record {

namespace {

bool needsQuotes(const QString& field)
{
    // front() and back() below need at least one character.
    if (field.isEmpty())
        return false;
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    // Spreadsheets trim unquoted spaces at the ends of a field.
    return field.front().isSpace() || field.back().isSpace();
}

} // namespace

QByteArray CsvWriter::rowText(const QStringList& fields)
{
    QString row;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            row += u',';
        const QString& field = fields[i];
        if (needsQuotes(field)) {
            QString quoted = field;
            // Inner quotes are doubled before the outer pair is added, so the outer pair stays
            // single: a"b becomes "a""b".
            quoted.replace(u'"', QStringLiteral("\"\""));
            row += u'"' + quoted + u'"';
        } else {
            row += field;
        }
    }
    row += u'\n';
    return row.toUtf8();
}

WriteResult CsvWriter::writeRow(const QStringList& fields)
{
    const QByteArray text = rowText(fields);
    const qint64 written = m_device.write(text);
    bool flushed = true;
    // Flushing belongs to QFileDevice, not QIODevice; for other devices the byte count alone
    // decides.
    if (auto* file = qobject_cast<QFileDevice*>(&m_device))
        flushed = file->flush();
    if (written == text.size() && flushed)
        return {};
    const QString reason = m_device.errorString();
    return {false, reason.isEmpty() ? QCoreApplication::translate("record", "写入失败") : reason};
}

} // namespace vx16t::record
