/*
 * Reaches the PDF writer through a module bound at run time. One function-local ProgramModule,
 * built on first use, serves all three functions: its problem text gates the write, and its
 * entries are cast to the function types they are called by.
 */
#include "report/pdfmodule.h"

#include "programmodule/programmodule.h"
#include "report/pdfentry.h"

#include <QtGlobal>

namespace vx16t::report {

namespace {

// Positions in the entry list given to ProgramModule below; keep both in the same order, since the
// casts check nothing.
enum Entry : std::size_t { Application, Write };

ProgramModule& module()
{
    static ProgramModule pdf(QT_TRANSLATE_NOOP("programmodule", "PDF 模块"),
                             QStringLiteral(VX16T_PDF_MODULE_NAME),
                             {kPdfApplicationEntry, kPdfWriteEntry});
    return pdf;
}

} // namespace

QString PdfModuleProblem()
{
    return module().problem();
}

std::unique_ptr<QCoreApplication> MakePdfApplication(int& argc, char** argv)
{
    const auto application = reinterpret_cast<PdfApplicationEntry>(module().entry(Application));
    if (!application)
        return nullptr;
    // QGuiApplication keeps a reference to argc, so the caller's variable must outlive the
    // returned application.
    return std::unique_ptr<QCoreApplication>(application(&argc, argv));
}

QString WritePdfByModule(const QString& html, const QString& path)
{
    if (const QString problem = PdfModuleProblem(); !problem.isEmpty())
        return problem;
    // The fonts of a PDF need the GUI application that MakePdfApplication makes.
    if (!QCoreApplication::instance() || !QCoreApplication::instance()->inherits("QGuiApplication"))
        return QStringLiteral("PDF needs a QGuiApplication");
    QString failure;
    reinterpret_cast<PdfWriteEntry>(module().entry(Write))(&html, &path, &failure);
    return failure;
}

} // namespace vx16t::report
