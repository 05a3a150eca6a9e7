#pragma once
// The recording of a trend: every result of a poll source written to a CSV file as it comes, one
// row per poll in the record's columns (temperaturerow.h), each row whole on disk at once
// (rowfile.h), so that a recording cut short keeps every row it took and ends on a whole row. A
// row that cannot be written (a full disk, a file gone) ends the recording with the system's
// reason; the polls go on. The recording belongs to the polling: when the source stops (its port
// closed, lost or taken), the recording ends too, and a later poll never appends to it. A pause
// asks for no polls, so it shows in the file as a gap in the time column.

#include "record/rowfile.h"
#include "trend/TrendSource.h"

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

    // Starts recording into `path` (created, or emptied; a symbolic link keeps pointing where it
    // did), with the header row at once; the seconds count from now and each row names the
    // station its poll asked, so that a trend of several stations records into one file.
    // Empty when recording, otherwise the refusal (savefile.h) or what failed in the system's
    // words; an earlier recording is ended first.
    QString start(const QString& path);
    // Ends the recording and closes the file; harmless when none runs.
    void stop();

    bool isRecording() const { return m_file != nullptr; }
    QString path() const { return m_path; }
    std::int64_t rows() const { return m_rows; }

signals:
    // A row could not be written: the recording has ended, its earlier rows are in the file.
    void failed(const QString& path, const QString& reason);
    // The source stopped polling for `reason`: the recording has ended with `rows` rows.
    void ended(const QString& path, std::int64_t rows, vx16t::TrendStopReason reason);
    void recordingChanged(bool recording);

private:
    void onPollResult(const PollResult& result);
    void onStopped(TrendStopReason reason);

    std::unique_ptr<record::RowFile> m_file;
    QString m_path;
    std::int64_t m_startMs = 0;
    std::int64_t m_rows = 0;
};

} // namespace vx16t
