#pragma once
// The save dialog every window of the tool asks with: it starts in the folder a file was last
// saved in (HOME at first), suggests a name with the station and the time, adds the chosen
// filter's suffix when none was typed, and remembers the folder for the next save.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace vx16t {

// What to ask for: the dialog's title, what the file holds ("trend", "report"; part of the
// suggested name), the module's station when known, and the filters, the first the default.
struct SaveQuestion {
    QString title;
    QString kind;
    std::optional<int> station;
    QStringList filters;
};

// The folder the next save dialog starts in: the one remembered if it still exists, else HOME.
QString LastSaveFolder();
// Remembers the folder of `path` for the next save dialog (nothing when the settings file could
// not be read, which is then left as it is).
void RememberSaveFolder(const QString& path);
// The path the dialog first shows for `question` at the present time.
QString SuggestedSavePath(const SaveQuestion& question);

// Asks; the path as chosen, with the filter's suffix when none was typed, or empty when the
// technician declined. `selectedFilter`, when given, receives the filter chosen.
QString AskSavePath(QWidget* parent, const SaveQuestion& question,
                    QString* selectedFilter = nullptr);

} // namespace vx16t
