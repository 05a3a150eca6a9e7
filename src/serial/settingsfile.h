#pragma once
// The tool's settings file: INI, user scope, with organisation and application both the name of
// the program it belongs to, so the desktop tool's file is $XDG_CONFIG_HOME/vx16t/vx16t.ini.
// The section and key names are defined here once.

#include <QSettings>
#include <QString>

namespace vx16t::settings {

// The desktop tool's name when a program reads its file without being it (the CLI, for [Ports]).
inline constexpr auto kDesktopTool = "vx16t";

// [Config]: the port list index and the rate list index opened last.
inline constexpr auto kConfigSection = "Config";
inline constexpr auto kComPortKey = "ComPort";
inline constexpr auto kBaudrateKey = "Baudrate";
// Beside ComPort: the by-id link of the adapter opened last, so that the next start selects the
// same adapter even when it came back under another device name. Absent or empty: none known.
inline constexpr auto kComPortByIdKey = "ComPortById";
// [View]: the desktop tool's view choices from its menu bar.
inline constexpr auto kViewSection = "View";
inline constexpr auto kAllFunctionsKey = "AllFunctions";
inline constexpr auto kMonitorTimestampsKey = "MonitorTimestamps";
// [Ports]: COMn=DEVICE entries that say which device port n is.
inline constexpr auto kPortsSection = "Ports";
// [Files]: the folder a file was last saved in, where the next save dialog starts.
inline constexpr auto kFilesSection = "Files";
inline constexpr auto kLastFolderKey = "LastFolder";

// "Config/ComPort" for a section and key.
QString Key(const char* section, const char* key);

// The settings of the program `application` (its executable's base name).
QSettings Open(const QString& application);
// The window's settings: those of the running program by its executable's base name (main sets
// the application name from it), so that a copy under another name keeps its own; the desktop
// tool's when no name is set.
QSettings OpenOwn();

// Whether the settings file can be read as it stands on disk. A file that cannot is left as it
// is: writing would replace whatever the technician keeps there by the little that was read.
bool Readable(const QSettings& settings);

} // namespace vx16t::settings
