#include "record/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <filesystem>

namespace vx16t::record {

namespace {

std::filesystem::path fsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// What the device said of a failed write; a failure it did not see (a picture that could not be
// encoded) still reads as one.
QString failureOf(const QIODevice& device)
{
    const QString reason = device.errorString();
    return reason.isEmpty() || reason == QLatin1String("Unknown error")
               ? QCoreApplication::translate("record", "写入失败")
               : reason;
}

} // namespace

QString SaveTarget(const QString& path)
{
    QString target = path;
    // A loop of links ends in a name that cannot be opened; the system says so at the write.
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

QString SaveRefusal(const QString& path)
{
    if (path == kStandardOutput)
        return {};
    std::error_code error;
    const auto status = std::filesystem::status(fsPath(path), error);
    // The file is replaced by one made beside it: its folder must take a new file.
    const auto folderRefusal = [&path]() -> QString {
        const QString folder = QFileInfo(SaveTarget(path)).absolutePath();
        if (!QFileInfo(folder).isDir())
            return QCoreApplication::translate("record", "文件夹 %1 不存在")
                .arg(QDir::toNativeSeparators(folder));
        if (!QFileInfo(folder).isWritable())
            return QCoreApplication::translate("record", "文件夹 %1 不可写入")
                .arg(QDir::toNativeSeparators(folder));
        return {};
    };
    switch (status.type()) {
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::not_found:
        return folderRefusal();
    case std::filesystem::file_type::directory:
        return QCoreApplication::translate("record", "这是一个文件夹, 不是文件");
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return QCoreApplication::translate("record", "这是一个设备, 不是普通文件, 不会被替换");
    case std::filesystem::file_type::fifo:
        return QCoreApplication::translate("record",
                                           "这是一个管道 (FIFO), 不是普通文件, 不会被替换");
    case std::filesystem::file_type::socket:
        return QCoreApplication::translate("record", "这是一个套接字, 不是普通文件, 不会被替换");
    default:
        if (error)
            return QString::fromLocal8Bit(error.message());
        return QCoreApplication::translate("record", "这不是普通文件, 不会被替换");
    }
}

QString SaveFile(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    if (const QString refusal = SaveRefusal(path); !refusal.isEmpty())
        return refusal;
    if (path == kStandardOutput) {
        QFile out;
        if (!out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered))
            return out.errorString();
        if (!write(out) || !out.flush())
            return failureOf(out);
        return {};
    }
    // The link stays a link: the file it points at is the one replaced.
    const QString target = SaveTarget(path);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (const QFileInfo old(target); old.exists())
        file.setPermissions(old.permissions());
    if (!write(file)) {
        const QString reason = failureOf(file);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return failureOf(file);
    return {};
}

QString SaveFile(const QString& path, const QByteArray& bytes)
{
    return SaveFile(path,
                    [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); });
}

} // namespace vx16t::record
