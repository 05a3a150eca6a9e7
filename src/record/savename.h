#pragma once
// The names the tool suggests for the files it saves, and the suffix a typed name gets: the same
// rule for every save, so that files from one module sort together and tell where they came from.

#include <QDateTime>
#include <QString>
#include <optional>

namespace vx16t::record {

// "vx16t-trend-st5-20261231-155700.png": the program, what the file holds, the station it came
// from (left out when there is none) and the local time, in ASCII only so that the name
// survives every file system, archive and mail.
QString SaveName(const QString& kind, std::optional<int> station, const QDateTime& time,
                 const QString& suffix);

// The first suffix a file dialog's filter names: "HTML 文件 (*.html *.htm)" gives "html"; none
// for a filter without one ("所有文件 (*)").
QString FilterSuffix(const QString& filter);

// `path` as typed, with the filter's suffix added when the file name has none.
QString WithFilterSuffix(const QString& path, const QString& filter);

} // namespace vx16t::record
