#include "report/pdfmodule.h"

#include "report/pdfentry.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cstdint>

namespace vx16t::report {

namespace {

struct Module {
    bool tried = false;
    enum class Fault : std::uint8_t { None, NotFound, NotLoaded, OtherBuild } fault = Fault::None;
    QString path;   // the module found
    QString detail; // the loader's own words
    PdfApplicationEntry application = nullptr;
    PdfWriteEntry write = nullptr;
};

Module& module()
{
    static Module loaded;
    return loaded;
}

void load(Module& m)
{
    const QStringList paths = PdfModulePaths();
    const auto found = std::find_if(paths.begin(), paths.end(),
                                    [](const QString& path) { return QFileInfo(path).isFile(); });
    if (found == paths.end()) {
        m.fault = Module::Fault::NotFound;
        return;
    }
    m.path = *found;
    // Never unloaded: the application it makes lives to the end of the program.
    QLibrary library(m.path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        m.fault = Module::Fault::NotLoaded;
        m.detail = library.errorString();
        return;
    }
    m.application = reinterpret_cast<PdfApplicationEntry>(library.resolve(kPdfApplicationEntry));
    m.write = reinterpret_cast<PdfWriteEntry>(library.resolve(kPdfWriteEntry));
    if (!m.application || !m.write) {
        m.application = nullptr;
        m.write = nullptr;
        m.fault = Module::Fault::OtherBuild;
    }
}

} // namespace

QStringList PdfModulePaths()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList paths;
    for (const char* folder : {".", VX16T_PDF_MODULE_FROM_PROGRAM}) {
        const QString path = QDir::cleanPath(programDir.absoluteFilePath(
            QString::fromUtf8(folder) + QLatin1Char('/') + QStringLiteral(VX16T_PDF_MODULE_NAME)));
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

QString PdfModuleProblem()
{
    Module& m = module();
    if (!m.tried) {
        m.tried = true;
        load(m);
    }
    // Said in the language of the moment: the module is loaded before the language is set up.
    const QString path = QDir::toNativeSeparators(m.path);
    switch (m.fault) {
    case Module::Fault::None:
        return {};
    case Module::Fault::NotFound: {
        QStringList tried;
        for (const QString& candidate : PdfModulePaths())
            tried << QDir::toNativeSeparators(candidate);
        return QCoreApplication::translate("report", "没有找到 PDF 模块 (找过 %1)")
            .arg(tried.join(QStringLiteral(", ")));
    }
    case Module::Fault::NotLoaded:
        return QCoreApplication::translate("report", "PDF 模块 %1 无法载入: %2")
            .arg(path, m.detail);
    case Module::Fault::OtherBuild:
        return QCoreApplication::translate("report", "PDF 模块 %1 不属于这个版本的 vx16t-cli")
            .arg(path);
    }
    return {};
}

std::unique_ptr<QCoreApplication> MakePdfApplication(int& argc, char** argv)
{
    if (!module().application)
        return nullptr;
    return std::unique_ptr<QCoreApplication>(module().application(&argc, argv));
}

QString WritePdfByModule(const QString& html, const QString& path)
{
    if (const QString problem = PdfModuleProblem(); !problem.isEmpty())
        return problem;
    // The fonts of a PDF need the GUI application that MakePdfApplication makes.
    if (!QCoreApplication::instance() || !QCoreApplication::instance()->inherits("QGuiApplication"))
        return QStringLiteral("PDF needs a QGuiApplication");
    QString failure;
    module().write(&html, &path, &failure);
    return failure;
}

} // namespace vx16t::report
