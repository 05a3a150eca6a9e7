#pragma once
// The one way the tool saves a file (a report, a picture, the trend's data, the monitor log) and
// the check every file it writes passes first (the recording too): a target that exists and is
// not a regular file (a device, a FIFO, a socket, a folder) is refused, never replaced; a
// symbolic link keeps pointing where it did and its target is written; "-" is standard output.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace vx16t::record {

// The name that stands for standard output where a file is asked for.
inline const QString kStandardOutput = QStringLiteral("-");

// Why `path` may not be written, in the tool's words (what it is and that it is not replaced);
// empty when it may: standard output, a regular file, a name not yet taken in a folder that
// exists, or a symbolic link to one of these.
QString SaveRefusal(const QString& path);

// The file a write to `path` reaches: the end of its chain of symbolic links, or `path` itself.
QString SaveTarget(const QString& path);

// Saves a whole file: `write` fills the device and says whether all went. A regular file is
// replaced at once when everything has been written (a file beside it renamed over it, keeping
// the old one's permissions), so a failure leaves the old file as it was. Empty on success,
// otherwise the refusal or what the system said.
QString SaveFile(const QString& path, const std::function<bool(QIODevice&)>& write);
QString SaveFile(const QString& path, const QByteArray& bytes);

} // namespace vx16t::record
