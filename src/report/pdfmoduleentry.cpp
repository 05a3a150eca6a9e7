// The PDF module: the only part of vx16t-cli that links Qt Gui, loaded by report/pdfmodule.h
// when a command writes a PDF.

#include "report/pdf.h"
#include "report/pdfentry.h"

#include <QGuiApplication>
#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT QCoreApplication* vx16t_pdf_application_1(int* argc, char** argv)
{
    // A command-line tool shows no window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(*argc, argv);
}

Q_DECL_EXPORT void vx16t_pdf_write_1(const QString* html, const QString* path, QString* failure)
{
    *failure = vx16t::report::WritePdf(*html, *path);
}

} // extern "C"

// The entries' types are those the loader calls them by.
static_assert(
    std::is_same_v<decltype(&vx16t_pdf_application_1), vx16t::report::PdfApplicationEntry>);
static_assert(std::is_same_v<decltype(&vx16t_pdf_write_1), vx16t::report::PdfWriteEntry>);
