#include "output.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QJsonDocument>

namespace vx16t::cli {

bool Output::note(const record::WriteResult& result)
{
    if (!result) {
        m_failed = true;
        m_error = result.error;
    }
    return !m_failed;
}

bool Output::text(const QString& text)
{
    if (m_failed)
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool written = m_device.write(bytes) == bytes.size();
    auto* file = qobject_cast<QFileDevice*>(&m_device);
    const bool flushed = written && (!file || file->flush());
    if (flushed)
        return true;
    return note({false, m_device.errorString().isEmpty()
                            ? QCoreApplication::translate("cli", "写入失败")
                            : m_device.errorString()});
}

bool Output::json(const QJsonObject& object)
{
    return text(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n');
}

bool Output::csvRow(const QStringList& fields)
{
    if (m_failed)
        return false;
    return note(m_csv.writeRow(fields));
}

} // namespace vx16t::cli
