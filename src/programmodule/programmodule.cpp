/*
 * Finds a shared library, loads it once and resolves its entry points, keeping the reason when
 * that fails. problem() drives the work: its first call runs load(), which records either a fault
 * or the full set of entries, and later calls only word the stored result. entry() does not load
 * anything, so call problem() first and use the entries only when it returns an empty text.
 */
#include "programmodule/programmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>

namespace vx16t {

// The name and the entry names are kept as bare pointers, so they must outlive this object, as
// string literals do.
ProgramModule::ProgramModule(const char* name, QString fileName, std::vector<const char*> entries)
    : m_name(name), m_fileName(std::move(fileName)), m_entryNames(std::move(entries))
{
}

QStringList ProgramModule::paths() const
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList paths;
    // The order is the preference: a module beside the program wins. Once cleaned, both folders
    // may give the same path, which is then listed once.
    for (const char* folder : {".", VX16T_MODULE_FROM_PROGRAM}) {
        const QString path = QDir::cleanPath(
            programDir.absoluteFilePath(QString::fromUtf8(folder) + QLatin1Char('/') + m_fileName));
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

void ProgramModule::load()
{
    const QStringList candidates = paths();
    // Only the first existing file is tried; if it fails to load, the next candidate is not.
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const QString& path) { return QFileInfo(path).isFile(); });
    if (found == candidates.end()) {
        m_fault = Fault::NotFound;
        return;
    }
    m_path = *found;
    QLibrary library(m_path);
    // Must be set before load(). The QLibrary is a local, but the resolved pointers stay in use
    // after it is gone.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        m_fault = Fault::NotLoaded;
        m_detail = library.errorString();
        return;
    }
    std::vector<QFunctionPointer> entries;
    for (const char* name : m_entryNames)
        entries.push_back(library.resolve(name));
    // One missing name refuses the whole module, and m_entries stays empty, so entry() gives null
    // for every index.
    if (std::find(entries.begin(), entries.end(), nullptr) != entries.end()) {
        m_fault = Fault::OtherBuild;
        return;
    }
    m_entries = std::move(entries);
}

QString ProgramModule::problem()
{
    if (!m_tried) {
        // Set whatever the outcome, so a failed load is not repeated even if the file appears
        // later.
        m_tried = true;
        load();
    }
    // Said in the language of the moment: a module may be loaded before the language is set up.
    const QString name = QCoreApplication::translate("programmodule", m_name);
    const QString path = QDir::toNativeSeparators(m_path);
    switch (m_fault) {
    case Fault::None:
        return {};
    case Fault::NotFound: {
        QStringList tried;
        for (const QString& candidate : paths())
            tried << QDir::toNativeSeparators(candidate);
        return QCoreApplication::translate("programmodule", "没有找到 %1 (找过 %2)")
            .arg(name, tried.join(QStringLiteral(", ")));
    }
    case Fault::NotLoaded:
        return QCoreApplication::translate("programmodule", "%1 %2 无法载入: %3")
            .arg(name, path, m_detail);
    case Fault::OtherBuild:
        return QCoreApplication::translate("programmodule", "%1 %2 不属于这个版本的 vx16t-cli")
            .arg(name, path);
    }
    return {};
}

QFunctionPointer ProgramModule::entry(std::size_t index) const
{
    return index < m_entries.size() ? m_entries[index] : nullptr;
}

} // namespace vx16t
