#include "record/rowfile.h"

#include "record/savefile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace vx16t::record {

namespace {

#ifdef Q_OS_WIN
// Rows go out byte for byte: no line-end translation, no handle for child processes.
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY | O_NOINHERIT;
#else
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
#endif

// A file descriptor of the system, closed at the end when it was opened here.
class DescriptorEnd final : public FileEnd {
public:
    DescriptorEnd(int fd, bool owned) : m_fd(fd), m_owned(owned) {}
    ~DescriptorEnd() override
    {
        if (m_owned)
            ::close(m_fd);
    }
    DescriptorEnd(const DescriptorEnd&) = delete;
    DescriptorEnd& operator=(const DescriptorEnd&) = delete;

    qint64 position() override
    {
        // Only a regular file can be cut back; a pipe or a terminal has no position.
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
            return -1;
#ifndef Q_OS_WIN
        // A file opened to append (a shell's >>) writes at its end, wherever the offset stands.
        if (const int flags = ::fcntl(m_fd, F_GETFL); flags >= 0 && (flags & O_APPEND))
            return static_cast<qint64>(info.st_size);
#endif
        return ::lseek(m_fd, 0, SEEK_CUR);
    }

    qint64 write(const char* data, qint64 size, int& error) override
    {
        qint64 done = 0;
        while (done < size) {
            const auto n = ::write(m_fd, data + done, static_cast<std::size_t>(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write that takes nothing without an error is a full device.
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
        }
        return done;
    }

    bool cutBack(qint64 size) override
    {
        return ::ftruncate(m_fd, static_cast<off_t>(size)) == 0 &&
               ::lseek(m_fd, static_cast<off_t>(size), SEEK_SET) == size;
    }

private:
    int m_fd;
    bool m_owned;
};

} // namespace

QString RowFile::reason(int error)
{
    // strerror speaks the language of the user's locale (LC_MESSAGES) where the system has it.
    return QString::fromLocal8Bit(std::strerror(error));
}

std::unique_ptr<RowFile> RowFile::open(const QString& path, QString& error)
{
    if (error = SaveRefusal(path); !error.isEmpty())
        return nullptr;
    if (path == kStandardOutput)
        return standardOutput();
    const QByteArray name = QFile::encodeName(SaveTarget(path));
    const int fd = ::open(name.constData(), kOpenFlags, 0666);
    if (fd < 0) {
        error = reason(errno);
        return nullptr;
    }
    return std::make_unique<RowFile>(std::make_unique<DescriptorEnd>(fd, true));
}

std::unique_ptr<RowFile> RowFile::standardOutput()
{
    return std::make_unique<RowFile>(std::make_unique<DescriptorEnd>(fileno(stdout), false));
}

WriteResult RowFile::write(const QByteArray& row)
{
    const qint64 rowStart = m_end->position();
    int error = 0;
    const qint64 written = m_end->write(row.constData(), row.size(), error);
    if (written == row.size())
        return {};
    // Where the file has no position (a pipe) the part already went and cannot be taken back.
    if (written > 0 && rowStart >= 0)
        m_end->cutBack(rowStart);
    return {false, reason(error)};
}

} // namespace vx16t::record
