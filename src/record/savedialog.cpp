/*
 * Asks for a file to save to, starting in the folder used last. The folder is kept in the
 * settings: SuggestedSavePath reads it through LastSaveFolder, and AskSavePath stores it again
 * after a choice. The filter picked in the dialog decides the suffix of the path given back.
 */
#include "record/savedialog.h"

#include "record/savename.h"
#include "serial/settingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vx16t {

namespace {

QString lastFolderKey()
{
    return settings::Key(settings::kFilesSection, settings::kLastFolderKey);
}

} // namespace

QString LastSaveFolder()
{
    const QString folder = settings::OpenOwn().value(lastFolderKey()).toString();
    // A remembered folder may have been deleted or unmounted since, so the home folder stands in
    // when it is no longer there.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void RememberSaveFolder(const QString& path)
{
    QSettings settings = settings::OpenOwn();
    if (!settings::Readable(settings))
        return;
    settings.setValue(lastFolderKey(), QFileInfo(path).absolutePath());
}

QString SuggestedSavePath(const SaveQuestion& question)
{
    // value(0) gives an empty string, not an error, when the question has no filters.
    const QString suffix = record::FilterSuffix(question.filters.value(0));
    return QDir(LastSaveFolder())
        .filePath(record::SaveName(question.kind, question.station, QDateTime::currentDateTime(),
                                   suffix));
}

QString AskSavePath(QWidget* parent, const SaveQuestion& question, QString* selectedFilter)
{
    // Goes in as the preselected filter and comes back as the one the user picked.
    QString filter = question.filters.value(0);
    const QString chosen =
        QFileDialog::getSaveFileName(parent, question.title, SuggestedSavePath(question),
                                     question.filters.join(QStringLiteral(";;")), &filter);
    // An empty path means the dialog was cancelled; the remembered folder and selectedFilter then
    // stay as they were.
    if (chosen.isEmpty())
        return {};
    RememberSaveFolder(chosen);
    if (selectedFilter)
        *selectedFilter = filter;
    return record::WithFilterSuffix(chosen, filter);
}

} // namespace vx16t
