#pragma once
// The tool's one way of writing a PDF: HTML laid out on A4 pages in the report's font. Qt Gui
// (fonts and the PDF writer): the window links it, vx16t-cli reaches it through the module of
// report/pdfmodule.h, so that its other commands start without Qt Gui.

#include <QString>

namespace vx16t::report {

// Saves the HTML as an A4 PDF at `path` the tool's one way (savefile.h); an empty text when
// done, else the refusal or what failed. Needs a QGuiApplication (fonts).
QString WritePdf(const QString& html, const QString& path);

} // namespace vx16t::report
