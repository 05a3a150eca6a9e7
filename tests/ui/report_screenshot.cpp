// Renders the module report off screen, for looking at it without a display:
//   QT_QPA_PLATFORM=offscreen ui_report_screenshot DIR
// writes into DIR: menu.png (the "文件" menu), progress.png (the reading under way), report.html
// and report.pdf (the report of a simulated module), and report-html.png (the HTML as a text
// document lays it out). Run pdftoppm on report.pdf to see the PDF's page. The language is the
// system's, as in the tool: LANG=en_US.UTF-8 renders them in English.

#include "lang/language.h"
#include "serial/QtSioLibrary.h"
#include "sim/SimulatedModule.h"
#include "ui/MainWindow.h"
#include "ui/frmMainMenu.h"
#include "ui/frmMainReport.h"
#include "uitest.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressDialog>
#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;
using namespace vx16t;

namespace {

bool renderHtml(const QString& htmlPath, const QString& pngPath)
{
    QFile file(htmlPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    document.setTextWidth(560);
    QImage image(document.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    painter.end();
    return image.save(pngPath);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vx16t::SetUpLanguage({QString::fromLocal8Bit(argv[0])});
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_report_screenshot DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    test::privateConfigHome();
    QTemporaryDir links;

    SimulatedModule module(3);
    module.setDriftInterval(0ms);
    module.setChannelOpen(6, true);
    SimulatedModule::Misbehaviour slow;
    slow.lateBy = 200ms; // the progress dialog stays long enough to be seen
    module.setMisbehaviour(slow);
    QString error;
    if (!module.start(&error) || !module.link(links.filePath("COM1"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    PortMap map;
    map.setDevice(1, links.filePath("COM1"));
    QtSioLibrary library(map);
    SteadyTickCounter ticks;
    const std::unique_ptr<frmMain> made = MakeMainWindow({library, ticks, map, [](const Notice&) {
                                                          }});
    frmMain& window = *made;
    window.findChild<QComboBox*>("ComboPort")->setCurrentIndex(0);
    window.findChild<QComboBox*>("Combt")->setCurrentText("9600");
    window.findChild<QPushButton*>("cmdOpenPort")->click();
    window.findChild<QLineEdit*>("Slaveaddr")->setText("1");
    window.show();

    frmMainMenu* menu = window.findChild<frmMainMenu*>();
    menu->fileMenu()->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
    QApplication::processEvents();
    menu->fileMenu()->grab().save(out.filePath("menu.png"));
    menu->fileMenu()->hide();

    frmMainReport* report = menu->report();
    report->setFileChooser(
        [&out](QWidget*, const SaveQuestion&, QString*) { return out.filePath("report.html"); });
    menu->saveReport()->trigger();
    QTest::qWait(700);
    report->progress()->grab().save(out.filePath("progress.png"));
    QTest::qWait(3000);
    if (report->running() || report->savedPath().isEmpty()) {
        std::fprintf(stderr, "the report was not written (%s)\n",
                     report->running() ? "still reading" : "ended");
        return 1;
    }
    module.setMisbehaviour({});
    report->setFileChooser(
        [&out](QWidget*, const SaveQuestion&, QString*) { return out.filePath("report.pdf"); });
    menu->saveReport()->trigger();
    QTest::qWait(2000);
    return renderHtml(out.filePath("report.html"), out.filePath("report-html.png")) ? 0 : 1;
}
