#include "TrendRecorder.h"

#include "TrendCsv.h"
#include "csvwriter.h"
#include "temperaturerow.h"

#include <QDateTime>

namespace vx16t {

TrendRecorder::TrendRecorder(TrendSource& source, QObject* parent) : QObject(parent)
{
    connect(&source, &TrendSource::pollResult, this, &TrendRecorder::onPollResult);
}

TrendRecorder::~TrendRecorder() = default;

QString TrendRecorder::start(const QString& path, int station)
{
    stop();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file->errorString();
    record::CsvWriter writer(*file);
    if (const record::WriteResult header = writer.writeRow(record::TemperatureHeader()); !header)
        return header.error;
    m_file = std::move(file);
    m_path = path;
    m_station = station;
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_rows = 0;
    emit recordingChanged(true);
    return {};
}

void TrendRecorder::stop()
{
    if (!m_file)
        return;
    m_file->close();
    m_file.reset();
    emit recordingChanged(false);
}

void TrendRecorder::onPollResult(const PollResult& result)
{
    if (!m_file)
        return;
    record::CsvWriter writer(*m_file);
    const record::WriteResult written =
        writer.writeRow(record::TemperatureFields(TrendRow(result, m_startMs, m_station)));
    if (written) {
        ++m_rows;
        return;
    }
    const QString path = m_path;
    stop();
    emit failed(path, written.error);
}

} // namespace vx16t
