#pragma once
// The two C names the PDF module (vx16t-pdf) answers to, shared by the module and the program
// that loads it. The number in the names changes with their types, so that a module of another
// build is refused rather than called wrongly.

#include <QString>

class QCoreApplication;

namespace vx16t::report {

// Makes the application of a run that writes a PDF: a QGuiApplication (the fonts need one), on
// the off-screen platform unless QT_QPA_PLATFORM names another. `argc` must outlive it.
using PdfApplicationEntry = QCoreApplication* (*)(int* argc, char** argv);
// WritePdf (report/pdf.h): the HTML saved as an A4 PDF at `path`; `failure` is left empty when
// done, else says what failed.
using PdfWriteEntry = void (*)(const QString* html, const QString* path, QString* failure);

inline constexpr const char* kPdfApplicationEntry = "vx16t_pdf_application_1";
inline constexpr const char* kPdfWriteEntry = "vx16t_pdf_write_1";

} // namespace vx16t::report
