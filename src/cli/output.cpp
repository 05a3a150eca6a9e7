#include "cli/output.h"

#include "record/csvwriter.h"

#include <QJsonDocument>

namespace vx16t::cli {

bool Output::write(const QByteArray& bytes)
{
    if (m_failed)
        return false;
    if (const record::WriteResult result = m_file.write(bytes); !result) {
        m_failed = true;
        m_error = result.error;
    }
    return !m_failed;
}

bool Output::text(const QString& text)
{
    return write(text.toUtf8());
}

bool Output::json(const QJsonObject& object)
{
    return text(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n');
}

bool Output::csvRow(const QStringList& fields)
{
    return write(record::CsvWriter::rowText(fields));
}

} // namespace vx16t::cli
