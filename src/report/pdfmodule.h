#pragma once
// The PDF writer of vx16t-cli, in a module of its own (vx16t-pdf) that only a command writing a
// PDF loads (programmodule/programmodule.h): the writer needs Qt Gui, and every other command
// starts quicker without it.

#include <QCoreApplication>
#include <QString>
#include <memory>

namespace vx16t::report {

// Loads the module the first time it is asked; afterwards says the same. Empty when it is
// loaded, else why it cannot be used, with the paths tried.
QString PdfModuleProblem();

// The application of a run that writes a PDF, made by the loaded module (a GUI one, off-screen
// unless QT_QPA_PLATFORM names a platform); null when the module is not loaded. Made once no
// other application exists.
std::unique_ptr<QCoreApplication> MakePdfApplication(int& argc, char** argv);

// WritePdf (report/pdf.h) through the module: an empty text when done, else the module's problem,
// the refusal or what failed.
QString WritePdfByModule(const QString& html, const QString& path);

} // namespace vx16t::report
