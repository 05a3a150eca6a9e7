/*
 * Writes each poll result to the open file as it arrives. An open m_file is what marks a recording
 * as running: the slots do nothing without it, and both a failed write and a stopped source end it
 * through stop().
 */
#include "trend/TrendRecorder.h"

#include "record/csvwriter.h"
#include "record/temperaturerow.h"
#include "trend/TrendCsv.h"

#include <QDateTime>

namespace vx16t {

TrendRecorder::TrendRecorder(TrendSource& source, QObject* parent) : QObject(parent)
{
    connect(&source, &TrendSource::pollResult, this, &TrendRecorder::onPollResult);
    connect(&source, &TrendSource::stopped, this, &TrendRecorder::onStopped);
}

TrendRecorder::~TrendRecorder() = default;

QString TrendRecorder::start(const QString& path)
{
    stop();
    QString error;
    auto file = record::RowFile::open(path, error);
    if (!file)
        return error;
    // The file becomes m_file only after its header is written, so a failure here leaves no
    // recording and emits no recordingChanged(true).
    if (const record::WriteResult header =
            file->write(record::CsvWriter::rowText(record::TemperatureHeader()));
        !header)
        return header.error;
    m_file = std::move(file);
    m_path = path;
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_rows = 0;
    emit recordingChanged(true);
    return {};
}

void TrendRecorder::stop()
{
    if (!m_file)
        return;
    m_file.reset();
    emit recordingChanged(false);
}

void TrendRecorder::onPollResult(const PollResult& result)
{
    if (!m_file)
        return;
    const record::WriteResult written = m_file->write(record::CsvWriter::rowText(
        record::TemperatureFields(TrendRow(result, m_startMs, result.station))));
    if (written) {
        ++m_rows;
        return;
    }
    // Copied before stop(), whose recordingChanged signal may reach a slot that calls start() and
    // replaces m_path.
    const QString path = m_path;
    stop();
    emit failed(path, written.error);
}

void TrendRecorder::onStopped(TrendStopReason reason)
{
    if (!m_file)
        return;
    const QString path = m_path;
    // Taken before stop() for the same reason: start() sets the count back to 0.
    const std::int64_t rows = m_rows;
    stop();
    emit ended(path, rows, reason);
}

} // namespace vx16t
