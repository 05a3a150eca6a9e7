#pragma once
// A file written a row at a time (the recording, watch's standard output): a row is in the file
// whole or not at all. When the system takes only part of a row (a full disk), the file is cut
// back to the end of the row before it, so that every line of it stays a whole row, and the
// system's own reason ("No space left on device", in the user's language where the system has
// it) is given back.

#include "record/csvwriter.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace vx16t::record {

// The file boundary: the few calls a row file makes of the system, so that tests can fill a disk.
class FileEnd {
public:
    virtual ~FileEnd() = default;
    // Where the next byte goes; -1 where the file has no position (a pipe, a terminal).
    virtual qint64 position() = 0;
    // Writes up to `size` bytes and gives back how many went; when fewer than `size`, `error`
    // is the system's error number.
    virtual qint64 write(const char* data, qint64 size, int& error) = 0;
    // Cuts the file back to `size` bytes and goes on writing there; false where it cannot be.
    virtual bool cutBack(qint64 size) = 0;
};

class RowFile {
public:
    explicit RowFile(std::unique_ptr<FileEnd> end) : m_end(std::move(end)) {}

    // A file for rows at `path`: created or emptied (a symbolic link keeps pointing where it
    // did), or standard output for "-". nullptr with the refusal (savefile.h) or the system's
    // reason in `error`.
    static std::unique_ptr<RowFile> open(const QString& path, QString& error);
    // Standard output as it is (a file, a pipe, a terminal), written where it stands.
    static std::unique_ptr<RowFile> standardOutput();

    // Writes `row` whole. On failure nothing of it stays where the file can be cut back, and
    // the result holds the system's reason.
    WriteResult write(const QByteArray& row);

    // The system's text for an error number.
    static QString reason(int error);

private:
    std::unique_ptr<FileEnd> m_end;
};

} // namespace vx16t::record
