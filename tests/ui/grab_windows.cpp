// Shows every window of the tool on the display, one after the other, and grabs the whole screen
// into DIR, for looking at placement, size, faces and language on a real X server:
//   DISPLAY=:37 ui_grab_windows DIR
// writes main.png (the main window with its menu bar's status), menu.png (the "文件" menu open),
// trend.png (the trend of a simulated module), bussearch.png (after a search of stations 1-17),
// multitrend.png (the modules found in one trend, station 5 taken off the line for a while),
// scan.png (the scan's progress), report.png (the report's progress), about.png,
// filedialog.png (a save dialog), message.png (a warning box), profile-save.png and
// profile-apply.png (a profile saved, another applied with its differences shown),
// calibration.png (a measurement's results), commission.png (two new modules commissioned) and
// report-saved.png (the report's confirmation), then ends by itself. The program sets itself up as
// the tool does (language, fonts, windows fitted to the screen); QT_FONT_DPI=144 gives a 144-dpi
// screen's fonts, LANG=en_US.UTF-8 the English windows. Not a test: the pictures are for eyes.

#include "lang/language.h"
#include "report/fonts.h"
#include "serial/QtSioLibrary.h"
#include "sim/SimulatedLine.h"
#include "trend/TrendWindow.h"
#include "ui/BusSearchWindow.h"
#include "ui/CalibrationWindow.h"
#include "ui/CommissionWindow.h"
#include "ui/MainWindow.h"
#include "ui/ProfileWindow.h"
#include "ui/ScanProgressWindow.h"
#include "ui/ScreenFit.h"
#include "ui/frmMainMenu.h"
#include "ui/frmMainReport.h"
#include "ui/frmMainTrend.h"
#include "uitest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;
using namespace vx16t;

namespace {

QDir g_out;

void grab(const char* name, int settleMs = 400)
{
    QTest::qWait(settleMs);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    screen.save(g_out.filePath(QString::fromLatin1(name) + ".png"));
    std::printf("%s.png\n", name);
}

// Waits up to `ms` for `signal` of `sender`; false when it did not come.
template <typename Sender, typename Signal>
bool waitFor(Sender* sender, Signal signal, int ms = 60000)
{
    QSignalSpy spy(sender, signal);
    return spy.wait(ms);
}

QString writeText(const QDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// A text of the tool in the language it runs in, as the tool's own window would show it.
QString tool(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

void closeAll(QWidget* keep)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != keep && window->isVisible())
            window->close();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_grab_windows DIR\n");
        return 2;
    }
    SetUpLanguage({QString::fromLocal8Bit(argv[0])});
    // As the tool's main() does.
    QApplication::setFont(WithFacesThatDraw(QApplication::font()));
    WindowFitter::install();
    g_out.setPath(QString::fromLocal8Bit(argv[1]));
    test::privateConfigHome();
    QTemporaryDir links;

    // Stations 1, 3 and 3 again (a collision), 5 and 17; and two new modules at the factory
    // station 9, off the line until the commissioning asks for them.
    SimulatedLine line(std::vector<std::uint8_t>{1, 3, 3, 5, 17, 9, 9});
    constexpr std::size_t kFirstNew = 5;
    for (std::size_t i = 0; i < line.moduleCount(); ++i)
        line.module(i).setRandomId(static_cast<std::uint16_t>(1000 + i));
    for (std::size_t i = kFirstNew; i < line.moduleCount(); ++i)
        line.module(i).setConnected(false);
    QString error;
    if (!line.start(&error) || !line.link(links.filePath("COM1"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    PortMap map;
    map.setDevice(1, links.filePath("COM1"));
    QtSioLibrary library(map);
    SteadyTickCounter ticks;
    const std::unique_ptr<frmMain> made = MakeMainWindow({library, ticks, map, {}});
    frmMain& window = *made;
    window.findChild<QComboBox*>("ComboPort")->setCurrentIndex(0);
    window.findChild<QComboBox*>("Combt")->setCurrentText("9600");
    window.findChild<QLineEdit*>("Slaveaddr")->setText("1");
    window.show();
    frmMainMenu* menu = window.findChild<frmMainMenu*>();
    grab("main-closed");

    menu->busSearch()->trigger();
    BusSearchWindow* search = menu->busSearchWindow();
    search->findChild<QLineEdit*>("searchStations")->setText("1-17");
    search->start();
    QTest::qWait(300);
    grab("bussearch-running", 0);
    for (int waited = 0; search->running() && waited < 30000; waited += 100)
        QTest::qWait(100);
    grab("bussearch");
    // Every module found in one trend; station 5 (the fourth module) leaves the line for a few
    // seconds, a gap in its lines only.
    search->findChild<QPushButton*>("searchToTrend")->click();
    QTest::qWait(3000);
    line.module(3).setConnected(false);
    QTest::qWait(3000);
    line.module(3).setConnected(true);
    QTest::qWait(3000);
    grab("multitrend");
    menu->trend().trendWindow()->close();
    search->close();

    window.findChild<QPushButton*>("cmdOpenPort")->click();
    window.findChild<QPushButton*>("Command8")->click();
    grab("main");
    menu->fileMenu()->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
    grab("menu");
    menu->fileMenu()->hide();

    menu->trend().showTrend();
    QTest::qWait(6000);
    grab("trend");
    grab("main-trend", 0);
    menu->trend().trendWindow()->close();

    QTimer::singleShot(0, &window, [&window] {
        window.findChild<QAction*>("actAbout")->trigger(); // modal: the timer below closes it
    });
    QTimer::singleShot(800, &window, [&window] {
        grab("about", 0);
        closeAll(&window);
    });
    QTest::qWait(1500);

    QTimer::singleShot(0, &window, [&window] {
        QFileDialog::getSaveFileName(&window, tool("vx16t::frmMainMenu", "保存监视记录"),
                                     QDir::homePath(),
                                     tool("vx16t::frmMainMenu", "文本文件 (*.txt)"), nullptr,
                                     QFileDialog::DontUseNativeDialog);
    });
    QTimer::singleShot(1200, &window, [&window] {
        grab("filedialog", 0);
        for (QFileDialog* dialog : window.findChildren<QFileDialog*>())
            dialog->reject();
    });
    QTest::qWait(2000);

    QTimer::singleShot(0, &window, [&window] {
        QMessageBox::warning(&window, tool("vx16t::frmMainTrend", "实时曲线"),
                             tool("vx16t::frmMainTrend", "串口未打开!"),
                             QMessageBox::Ok | QMessageBox::Cancel);
    });
    QTimer::singleShot(800, &window, [&window] {
        grab("message", 0);
        for (QMessageBox* box : window.findChildren<QMessageBox*>())
            box->reject();
    });
    QTest::qWait(1500);

    menu->allFunctions()->setChecked(true);
    window.findChild<QPushButton*>("cmdClosePort")->click();
    window.findChild<QPushButton*>("Command1")->click();
    QTest::qWait(600);
    grab("scan", 0);
    if (auto* progress = window.findChild<ScanProgressWindow*>("scanProgress"))
        progress->stopButton()->click();
    QTest::qWait(1500);
    menu->allFunctions()->setChecked(false);

    // The profile, calibration and commissioning windows take the line from the main window.
    const QDir files(links.path());
    if (ProfileWindow* saving = menu->openProfileWindow(false, files.filePath("saved.json"))) {
        waitFor(saving, &ProfileWindow::finished);
        grab("profile-save");
        saving->close();
    }
    const QString differing = writeText(
        files, "line.json",
        R"({"version":1,"baud":19200,"parity":"EVEN","types":["J","J","J","J","T","T","T","T"],)"
        R"("offsets":[0.5,-0.3,null,null,null,null,null,1.2]})");
    if (ProfileWindow* applying = menu->openProfileWindow(true, differing)) {
        waitFor(applying, &ProfileWindow::finished);
        grab("profile-apply");
        applying->close();
    }
    if (CalibrationWindow* calibration = menu->openCalibrationWindow()) {
        calibration->setInterval(100ms);
        calibration->samples()->setValue(5);
        calibration->reference()->setValue(25.0);
        calibration->measureButton()->click();
        waitFor(calibration, &CalibrationWindow::finished);
        grab("calibration");
        calibration->close();
    }
    window.findChild<QLineEdit*>("Slaveaddr")->setText("9");
    if (CommissionWindow* commission = menu->openCommissionWindow(differing)) {
        commission->setLookInterval(100ms);
        commission->firstStation()->setValue(20);
        commission->count()->setValue(2);
        commission->logPath()->setText(files.filePath("commissioning.csv"));
        QObject::connect(commission, &CommissionWindow::asked, commission,
                         [&line](int module, int) {
                             line.module(kFirstNew + std::size_t(module - 1)).setConnected(true);
                         });
        commission->startButton()->click();
        waitFor(commission, &CommissionWindow::finished);
        grab("commission");
        commission->close();
    }
    window.findChild<QLineEdit*>("Slaveaddr")->setText("1");

    if (!window.oComm()->PortOpen())
        window.findChild<QPushButton*>("cmdOpenPort")->click();
    frmMainReport* report = menu->report();
    report->setFileChooser(
        [](QWidget*, const SaveQuestion&, QString*) { return g_out.filePath("report.html"); });
    SimulatedLine::Misbehaviour slow;
    slow.lateBy = 200ms; // the report's progress stays long enough to be seen
    line.setMisbehaviour(slow);
    // The confirmation is a modal box that comes when the module is read: looked for until it
    // shows, then grabbed and closed from within its own loop.
    bool confirmed = false;
    QTimer confirmation;
    confirmation.setInterval(200);
    QObject::connect(&confirmation, &QTimer::timeout, &confirmation, [&confirmation, &confirmed] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible())
                continue;
            confirmation.stop();
            grab("report-saved");
            box->reject();
            confirmed = true;
            return;
        }
    });
    confirmation.start();
    menu->saveReport()->trigger();
    QTest::qWait(900);
    grab("report", 0);
    for (int waited = 0; !confirmed && waited < 60000; waited += 100)
        QTest::qWait(100);
    if (!confirmed)
        std::fprintf(stderr, "the report's confirmation did not come\n");
    closeAll(nullptr);
    return confirmed ? 0 : 1;
}
