// Time from a press of "读取CH1" to CH1 showing the module's value, on the simulated module at
// 9600 baud: on a free line, and when the press comes right after "读取CH2" and waits behind it.
// Prints the median of each against the limit the exchange's timing gives it, and their ratio.
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/ui/bench_press [rounds]
//
// The limit of a free line: the request and the reply on the line (8 + 7 characters of 11 bits,
// 17.2 ms) and the module's turnaround (2 ms), then at most 500 ms from the reply's last byte to
// the field: up to one 50 ms poll that takes it, the quiet gap's poll 150 ms later, and Timer1's
// 300 ms. Behind another read: twice that, plus 3.5 characters of silence (4.0 ms).

#include "protocol/modbus.h"
#include "serial/QtSioLibrary.h"
#include "sim/SimulatedModule.h"
#include "ui/MainWindow.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace vx16t;
using namespace std::chrono_literals;

namespace {

constexpr std::int32_t kBaud = 9600;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from the click of `button` until `field` shows `value`; -1 after 5 s.
double pressToField(frmMain& window, const char* before, const char* button, const char* field,
                    const QString& value)
{
    auto* box = window.findChild<QLineEdit*>(field);
    if (before)
        window.findChild<QPushButton*>(before)->click();
    QElapsedTimer clock;
    clock.start();
    window.findChild<QPushButton*>(button)->click();
    while (box->text() != value) {
        if (clock.elapsed() > 5000)
            return -1;
        QTest::qWait(1);
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    QTest::qWait(700); // the line is free again, and any reply of `before` is in
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SimulatedModule module(7);
    module.setDriftInterval(0ms);
    module.setRawTemperature(1, 253);
    module.setRawTemperature(2, 250);
    QString error;
    if (!module.start(&error)) {
        std::fprintf(stderr, "no simulated module: %s\n", qPrintable(error));
        return 1;
    }
    PortMap map;
    map.setDevice(1, module.portPath());
    QtSioLibrary library(map);
    SteadyTickCounter ticks;
    const std::unique_ptr<frmMain> made = MakeMainWindow({library, ticks, map, [](const Notice&) {
                                                          }});
    frmMain& window = *made;
    auto* ports = window.findChild<QComboBox*>("ComboPort");
    ports->setCurrentIndex(ports->findText(QStringLiteral("COM1")));
    window.findChild<QComboBox*>("Combt")->setCurrentText(QString::number(kBaud));
    window.findChild<QPushButton*>("cmdOpenPort")->click();
    window.findChild<QLineEdit*>("Slaveaddr")->setText(QStringLiteral("1"));
    if (!window.oComm()->PortOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }

    std::vector<double> free;
    std::vector<double> behind;
    for (int i = 0; i < rounds; ++i) {
        free.push_back(pressToField(window, nullptr, "Command8", "CH1", QStringLiteral("25.3")));
        behind.push_back(
            pressToField(window, "Command9", "Command8", "CH1", QStringLiteral("25.3")));
    }
    if (std::count(free.begin(), free.end(), -1.0) +
            std::count(behind.begin(), behind.end(), -1.0) >
        0) {
        std::fprintf(stderr, "a field was not filled within 5 s; the monitor:\n%s\n",
                     qPrintable(window.monitorText()));
        return 1;
    }

    const double wireMs = static_cast<double>(15 * CharacterTime(kBaud).count()) / 1000.0;
    const double freeLimit = wireMs + 2.0 + 500.0;
    const double silenceMs = static_cast<double>(InterFrameSilence(kBaud).count()) / 1000.0;
    const double behindLimit = 2 * freeLimit + silenceMs;
    const double freeMedian = median(free);
    const double behindMedian = median(behind);
    std::printf("press to field at %d baud, median of %d rounds\n", kBaud, rounds);
    std::printf("  free line:        %7.1f ms, limit %7.1f ms, ratio %.2f\n", freeMedian, freeLimit,
                freeMedian / freeLimit);
    std::printf("  behind one read:  %7.1f ms, limit %7.1f ms, ratio %.2f\n", behindMedian,
                behindLimit, behindMedian / behindLimit);
    return 0;
}
