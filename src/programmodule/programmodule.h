#pragma once
// A part of a program kept in a module file of its own, loaded the first time it is needed, so
// that the program starts without the libraries only that part needs. The module is looked for by
// an absolute path beside the program (the build tree, the Windows folder), then in the package's
// library folder relative to the program. A loaded module is never unloaded: what it made may
// live to the end of the program.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace vx16t {

class ProgramModule {
public:
    // `name`: how a message names it, a text of the context "programmodule" marked with
    // QT_TRANSLATE_NOOP ("PDF 模块"); `fileName`: its file; `entries`: the C names it must
    // answer to, whose number changes with their types, so that a module of another build is
    // refused rather than called wrongly.
    ProgramModule(const char* name, QString fileName, std::vector<const char*> entries);

    // Where it is looked for, in order; needs the application (the program's folder).
    QStringList paths() const;

    // Loads it the first time it is asked; afterwards says the same. Empty when it is loaded,
    // else why it cannot be used (in the language of the moment), with the paths tried.
    QString problem();

    // The entry `index` of those named at construction; null unless it is loaded.
    QFunctionPointer entry(std::size_t index) const;

private:
    enum class Fault { None, NotFound, NotLoaded, OtherBuild };
    void load();

    const char* m_name;
    QString m_fileName;
    std::vector<const char*> m_entryNames;
    bool m_tried = false;
    Fault m_fault = Fault::None;
    QString m_path;   // the module found
    QString m_detail; // the loader's own words
    std::vector<QFunctionPointer> m_entries;
};

} // namespace vx16t
