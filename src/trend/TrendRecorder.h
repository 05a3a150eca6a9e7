#pragma once
// The recording of a trend: every result of a poll source written to a CSV file as it comes, one
// row per poll in the record's columns (temperaturerow.h), each row flushed, so that a recording
// cut short keeps every row it took. A row that cannot be written (a full disk, a file gone)
// ends the recording and says so; the polls go on.

#include "TrendSource.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace vx16t {

class TrendRecorder : public QObject {
    Q_OBJECT
public:
    // The source is borrowed and must outlive the recorder.
    explicit TrendRecorder(TrendSource& source, QObject* parent = nullptr);
    ~TrendRecorder() override;

    // Starts recording into `path` (created, or emptied), with the header row at once; the
    // seconds count from now and the rows name `station`. Empty when recording, otherwise what
    // failed in the system's words; an earlier recording is ended first.
    QString start(const QString& path, int station);
    // Ends the recording and closes the file; harmless when none runs.
    void stop();
    void setStation(int station) { m_station = station; }

    bool isRecording() const { return m_file != nullptr; }
    QString path() const { return m_path; }
    std::int64_t rows() const { return m_rows; }

signals:
    // A row could not be written: the recording has ended, its earlier rows are in the file.
    void failed(const QString& path, const QString& reason);
    void recordingChanged(bool recording);

private:
    void onPollResult(const PollResult& result);

    std::unique_ptr<QFile> m_file;
    QString m_path;
    std::int64_t m_startMs = 0;
    std::int64_t m_rows = 0;
    int m_station = 1;
};

} // namespace vx16t
