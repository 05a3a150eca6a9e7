/*
 * Builds the main window's menu bar, turns its actions into dialogs, tool windows and trend
 * commands, and keeps a line-status text in the bar's right corner. The tools that work on one
 * module share a path: a port, station and rate are read from the main window, checked, the port
 * is released, and a new window takes over the line. The bus search instead reads the port afresh
 * at each start and releases it through a callback that may first ask. The status text is rebuilt
 * from the window and the trend whenever either signals a change. Cancelled file dialogs end an
 * action silently.
 */
#include "ui/frmMainMenu.h"

#include "autodetect/RtuSearchLine.h"
#include "profile/RtuModuleLink.h"
#include "profile/profilefile.h"
#include "record/savedialog.h"
#include "record/savefile.h"
#include "serial/portname.h"
#include "serial/settingsfile.h"
#include "ui/BusSearchWindow.h"
#include "ui/CalibrationWindow.h"
#include "ui/CommissionWindow.h"
#include "ui/ProfileWindow.h"
#include "ui/frmMain.h"
#include "ui/frmMainReport.h"
#include "ui/frmMainTrend.h"
#include "ui/maker.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace vx16t {

frmMainMenu::frmMainMenu(frmMain& window) : QObject(&window), m_window(window)
{
    QMenuBar* bar = window.menuBar();
    // The menus take Alt and their letter, so that it no longer types into the focused field. The
    // shortcuts are keys to which the window's fields, lists and monitor give no meaning.
    m_file = bar->addMenu(tr("文件(&F)"));
    m_file->setObjectName("menuFile");
    m_saveMonitor = m_file->addAction(tr("保存监视记录..."), this, &frmMainMenu::onSaveMonitor);
    m_saveMonitor->setObjectName("actSaveMonitor");
    m_saveMonitor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_report = new frmMainReport(window);
    m_saveReport = m_file->addAction(tr("保存模块报告..."), m_report, &frmMainReport::start);
    m_saveReport->setObjectName("actSaveReport");
    m_saveProfile = m_file->addAction(tr("保存为配置文件..."), this, [this] { onProfile(false); });
    m_saveProfile->setObjectName("actSaveProfile");
    m_applyProfile = m_file->addAction(tr("应用配置文件..."), this, [this] { onProfile(true); });
    m_applyProfile->setObjectName("actApplyProfile");
    // Must exist before the actions and connections below that use it as receiver or sender, and
    // before showStatus(), which reads its polling and recording state without a null check.
    m_trend = new frmMainTrend(window);
    m_record = m_file->addAction(tr("开始记录"), this, &frmMainMenu::onRecord);
    m_record->setObjectName("actRecord");
    m_record->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // The text follows the trend's signal and not the click, so a start that is cancelled or fails
    // leaves the action reading as before.
    connect(m_trend, &frmMainTrend::recordingChanged, this, [this](bool recording) {
        m_record->setText(recording ? tr("停止记录") : tr("开始记录"));
    });
    m_file->addSeparator();
    QAction* quit = m_file->addAction(tr("退出"), &window, &QWidget::close);
    quit->setObjectName("actQuit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    m_tools = bar->addMenu(tr("工具(&T)"));
    m_tools->setObjectName("menuTools");
    m_allFunctions = m_tools->addAction(tr("全部功能"));
    m_allFunctions->setObjectName("actAllFunctions");
    m_allFunctions->setCheckable(true);
    m_monitorTimestamps = m_tools->addAction(tr("监视记录显示时间"));
    m_monitorTimestamps->setObjectName("actMonitorTimestamps");
    m_monitorTimestamps->setCheckable(true);
    m_showTrend = m_tools->addAction(tr("实时曲线"), m_trend, &frmMainTrend::showTrend);
    m_showTrend->setObjectName("actTrend");
    m_showTrend->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_tools->addSeparator();
    m_busSearch = m_tools->addAction(tr("搜索总线上的模块..."), this, &frmMainMenu::onBusSearch);
    m_busSearch->setObjectName("actBusSearch");
    m_calibrate = m_tools->addAction(tr("校准偏移..."), this, [this] { openCalibrationWindow(); });
    m_calibrate->setObjectName("actCalibrate");
    m_commission = m_tools->addAction(tr("调试向导..."), this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            &m_window, tr("调试向导: 选择配置文件"), QDir::homePath(), tr("配置文件 (*.json)"));
        // A cancelled file dialog returns an empty path, which ends the action without a message.
        if (!path.isEmpty())
            openCommissionWindow(path);
    });
    m_commission->setObjectName("actCommission");

    m_help = bar->addMenu(tr("帮助(&H)"));
    m_help->setObjectName("menuHelp");
    QAction* about = m_help->addAction(tr("关于"), this, &frmMainMenu::onAbout);
    about->setObjectName("actAbout");
    about->setShortcut(QKeySequence(Qt::Key_F1));

    m_status = new QLabel(bar);
    m_status->setObjectName("lineStatus");
    m_status->setContentsMargins(0, 0, 8, 0);
    bar->setCornerWidget(m_status, Qt::TopRightCorner);
    connect(&window, &frmMain::portStateChanged, this, &frmMainMenu::showStatus);
    connect(m_trend, &frmMainTrend::pollingChanged, this, &frmMainMenu::showStatus);
    connect(m_trend, &frmMainTrend::recordingChanged, this, &frmMainMenu::showStatus);
    // Fills the label once by hand, since the signals connected above report later changes and not
    // the state at start.
    showStatus();

    // The remembered choices are set before the toggled signals are connected, so restoring them
    // does not write them back to the settings.
    m_allFunctions->setChecked(window.settings().viewChoice(settings::kAllFunctionsKey));
    m_monitorTimestamps->setChecked(window.settings().viewChoice(settings::kMonitorTimestampsKey));
    // Passed on explicitly: nothing listens to toggled yet, and an action whose remembered choice
    // is off would not emit it anyway, being unchecked from the start.
    window.setFullView(m_allFunctions->isChecked());
    window.setMonitorTimestamps(m_monitorTimestamps->isChecked());

    // toggled also fires when code calls setChecked(), so a change from either side reaches the
    // window and the settings alike.
    connect(m_allFunctions, &QAction::toggled, this, [this](bool on) {
        m_window.setFullView(on);
        m_window.settings().rememberViewChoice(settings::kAllFunctionsKey, on);
    });
    connect(m_monitorTimestamps, &QAction::toggled, this, [this](bool on) {
        m_window.setMonitorTimestamps(on);
        m_window.settings().rememberViewChoice(settings::kMonitorTimestampsKey, on);
    });
}

QString frmMainMenu::saveMonitorTo(const QString& path) const
{
    return record::SaveFile(path, m_window.monitorText().toUtf8());
}

void frmMainMenu::onSaveMonitor()
{
    const QString path = AskSavePath(&m_window, {tr("保存监视记录"),
                                                 QStringLiteral("monitor"),
                                                 m_window.stationForNames(),
                                                 {tr("文本文件 (*.txt)")}});
    if (path.isEmpty())
        return;
    if (const QString failure = saveMonitorTo(path); !failure.isEmpty())
        QMessageBox::warning(&m_window, tr("保存监视记录"),
                             tr("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), failure));
}

// Joins the port part, which comes first, with the optional trend and recording parts. An open
// port named COM3 with "9600 8N1" and a running recording gives "COM3 9600 8N1  |  记录中"; a closed
// port with nothing running gives just "未打开".
QString frmMainMenu::StatusText(const LineStatus& status)
{
    QStringList parts;
    switch (status.port) {
    case LineStatus::Port::Closed:
        parts << tr("未打开");
        break;
    case LineStatus::Port::Lost:
        parts << tr("已断开");
        break;
    case LineStatus::Port::Open:
        // With no line settings the name stands alone, so no trailing space gets in front of the
        // separator.
        parts << (status.lineSettings.isEmpty() ? status.portName
                                                : status.portName + ' ' + status.lineSettings);
        break;
    }
    if (status.trend)
        parts << tr("实时曲线采集中");
    if (status.recording)
        parts << tr("记录中");
    return parts.join(QStringLiteral("  |  "));
}

// Takes a fresh snapshot of the port and the trend instead of tracking changes, so it can serve as
// the slot of several signals, whose arguments it ignores.
void frmMainMenu::showStatus()
{
    if (!m_status)
        return;
    const frmMain::PortChoice choice = m_window.portChoice();
    LineStatus status;
    // Open is tested first: a port that is open counts as open whatever portLost() says, and a
    // loss shows only while no port is open.
    status.port = choice.open           ? LineStatus::Port::Open
                  : m_window.portLost() ? LineStatus::Port::Lost
                                        : LineStatus::Port::Closed;
    if (choice.open && m_window.oComm()) {
        const int port = m_window.oComm()->PortNo();
        status.portName = PortName(port);
        if (!m_window.oComm()->NetworkLine())
            status.lineSettings = LineSettingsText(choice.lineSettings());
    }
    status.trend = m_trend->isPolling();
    status.recording = m_trend->isRecording();
    m_status->setText(StatusText(status));
    // The bar places its corner widget at its size when it lays itself out, which a new text
    // does not ask for: handing the widget over again makes it take the text's width.
    m_status->adjustSize();
    m_window.menuBar()->setCornerWidget(m_status, Qt::TopRightCorner);
}

BusSearchWindow* frmMainMenu::busSearchWindow() const
{
    return m_busSearchWindow;
}

// Judges by the trend's state at the moment of the call. Closing the port ends polling and
// recording, so either one is enough to ask; while recording, the question also names the file
// being written.
bool frmMainMenu::allowTakingPort(const QString& label)
{
    const bool polling = m_trend->isPolling();
    const bool recording = m_trend->isRecording();
    if (!polling && !recording)
        return true;
    const QString what =
        recording ? tr("实时曲线和记录 %1").arg(QDir::toNativeSeparators(m_trend->recordingPath()))
                  : tr("实时曲线");
    // The question belongs to the search window when there is one, so that it appears over the
    // window where the search was started. The cast gives both branches of the conditional one
    // pointer type.
    QWidget* parent = m_busSearchWindow ? static_cast<QWidget*>(m_busSearchWindow) : &m_window;
    const QString text =
        tr("%1 上正在运行%2。开始搜索将关闭该串口，实时曲线和记录随之停止。").arg(label, what) +
        QStringLiteral("\r\n") + tr("是否开始搜索？");
    QMessageBox box(QMessageBox::Question, tr("搜索总线上的模块"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName("busSearchTakesPort");
    // Enter pressed without reading leaves the trend and the recording running.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Keeps a single search window: a second call brings the existing one to the front. The window
// deletes itself on close, which clears the QPointer, so the next call builds a new one.
void frmMainMenu::onBusSearch()
{
    if (!m_busSearchWindow) {
        // Read at every start: the port and rate chosen in the main window at that moment.
        const auto source = [this] {
            const frmMain::PortChoice choice = m_window.portChoice();
            const LineSettings lineSettings = choice.lineSettings();
            BusSearchWindow::Line line;
            line.baud = choice.baud;
            // Returns with a refusal text and without opener or release, as there is no line to
            // describe.
            if (choice.port <= 0 || choice.device.isEmpty()) {
                line.label = tr("未选择串口");
                line.refusal = tr("请先在主窗口中选择串口和波特率。");
                return line;
            }
            line.label = QStringLiteral("COM%1 (%2) %3")
                             .arg(choice.port)
                             .arg(choice.device, LineSettingsText(lineSettings));
            // Device and line settings are captured by value, so the opener uses what was chosen
            // when the source was read, even if the main window's panel changes before it runs.
            line.opener = [device = choice.device,
                           lineSettings](QString* error) -> std::unique_ptr<SearchLine> {
                return RtuSearchLine::open(device, lineSettings, error);
            };
            line.ownRate = vx16t::Line::isNetworkName(choice.device);
            line.device = choice.device;
            // Set just when the main window holds the port; otherwise there is nothing to give up
            // or to ask about. The label is copied because the local line is gone by the time this
            // runs. A false result leaves the port with the main window.
            if (choice.open)
                line.release = [this, label = line.label] {
                    if (!allowTakingPort(label))
                        return false;
                    m_window.releasePort();
                    return true;
                };
            return line;
        };
        m_busSearchWindow = new BusSearchWindow(source, &m_window);
        m_busSearchWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_busSearchWindow, &BusSearchWindow::picked, &m_window,
                [this](int station, std::int32_t baud) { m_window.useStation(station, baud); });
        // The tally is read from the search window when it finishes, and its finding is stored
        // against the device that was searched, which need not be the one now chosen in the main
        // window.
        connect(m_busSearchWindow, &BusSearchWindow::finished, &m_window, [this] {
            const BusSearchWindow::Tally tally = m_busSearchWindow->tally();
            m_window.setSeveralModulesOn(m_busSearchWindow->searchedDevice(), tally.several());
        });
    }
    m_busSearchWindow->show();
    m_busSearchWindow->raise();
    m_busSearchWindow->activateWindow();
}

void frmMainMenu::onProfile(bool apply)
{
    const QString path =
        apply ? QFileDialog::getOpenFileName(&m_window, tr("应用配置文件"), QDir::homePath(),
                                             tr("配置文件 (*.json)"))
              : AskSavePath(&m_window, {tr("保存为配置文件"),
                                        QStringLiteral("profile"),
                                        m_window.stationForNames(),
                                        {tr("配置文件 (*.json)")}});
    if (!path.isEmpty())
        openProfileWindow(apply, path);
}

// The profile is read before the module is sought, because moduleTarget() closes the main window's
// port: a file that cannot be used leaves the line as it was. When saving, the wanted settings
// stay at their defaults and the file is not read.
ProfileWindow* frmMainMenu::openProfileWindow(bool apply, const QString& path)
{
    const QString title = apply ? tr("应用配置文件") : tr("保存为配置文件");
    profile::Settings wanted;
    if (apply) {
        const profile::ParsedProfile parsed = profile::ReadProfile(path);
        if (!parsed.settings) {
            m_window.notify({parsed.error, title, QMessageBox::Warning});
            return nullptr;
        }
        wanted = *parsed.settings;
    }
    const auto target = moduleTarget(title);
    if (!target)
        return nullptr;
    auto* window = new ProfileWindow(apply ? ProfileWindow::Mode::Apply : ProfileWindow::Mode::Save,
                                     *target, path, wanted, &m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the main window's station and line settings in step when the module's address changes,
    // so that it still points at the same module afterwards.
    connect(window, &ProfileWindow::moved, &m_window, [this](const profile::Address& at) {
        const LineSettings line = profile::LineOf(at);
        m_window.useStation(at.station, line.baud, line.stopBits, line.parity);
    });
    window->show();
    window->start();
    return window;
}

// Turns the panel's choices into a module address. The port is released as the last step, so each
// refusal before it leaves the port open. A caller that gets a target must go on to use the line,
// since the main window no longer holds it.
std::optional<ProfileWindow::Target> frmMainMenu::moduleTarget(const QString& title)
{
    const frmMain::PortChoice choice = m_window.portChoice();
    if (choice.port <= 0 || choice.device.isEmpty()) {
        m_window.notify({tr("请先在主窗口中选择串口和波特率。"), title, QMessageBox::Information});
        return std::nullopt;
    }
    const std::optional<std::uint8_t> station = m_window.targetStation();
    if (!station)
        return std::nullopt;
    ProfileWindow::Target target;
    target.device = choice.device;
    target.label = QStringLiteral("COM%1 (%2)").arg(choice.port).arg(choice.device);
    target.address.station = *station;
    // -1 marks a rate not yet found; it cannot collide with a table index, which starts at 0.
    target.address.baudCode = -1;
    for (std::size_t code = 0; code < kBaudCodeEntries.size(); ++code) {
        // The code is the index in the table, and a matching rate counts only if the profile rules
        // allow that code. The loop does not stop at a match, so the highest allowed code would
        // win if a rate appeared twice.
        if (profile::Allowed(profile::Item::Baud, int(code)) &&
            kBaudCodeEntries[code].rate == choice.baud)
            target.address.baudCode = int(code);
    }
    if (target.address.baudCode < 0) {
        m_window.notify(
            {tr("模块不支持波特率 %1。").arg(choice.baud), title, QMessageBox::Information});
        return std::nullopt;
    }
    // The code is not the list index: index 1 becomes code 2, and any other index, including -1
    // for no selection, becomes 0.
    target.address.stopCode = choice.stopIndex == 1 ? 2 : 0; // the panel's "1", "2"
    // Indexes 0 to 2 are used as codes unchanged; anything outside, such as -1 or 3, falls back to
    // 0.
    target.address.parityCode =
        choice.parityIndex >= 0 && choice.parityIndex < 3 ? choice.parityIndex : 0;
    if (choice.open)
        m_window.releasePort(); // the line is the new window's now
    return target;
}

CalibrationWindow* frmMainMenu::openCalibrationWindow()
{
    const auto target = moduleTarget(tr("校准偏移"));
    if (!target)
        return nullptr;
    auto* window = new CalibrationWindow(*target, &m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

// As with applying a profile, the file is parsed first, so that a refused one does not cost the
// main window its port.
CommissionWindow* frmMainMenu::openCommissionWindow(const QString& path)
{
    const QString title = tr("调试向导");
    const profile::ParsedProfile parsed = profile::ReadProfile(path);
    if (!parsed.settings) {
        m_window.notify({parsed.error, title, QMessageBox::Warning});
        return nullptr;
    }
    // The main window's station and line settings are where the new modules answer.
    const auto factory = moduleTarget(title);
    if (!factory)
        return nullptr;
    auto* window = new CommissionWindow(*factory, path, *parsed.settings, &m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

// One action both starts and stops: the trend's own state decides, not the action's text. Stopping
// asks nothing, while starting needs a file first, and a cancelled dialog starts nothing.
void frmMainMenu::onRecord()
{
    if (m_trend->isRecording()) {
        m_trend->stopRecording();
        return;
    }
    const QString path = AskSavePath(&m_window, {tr("开始记录"),
                                                 QStringLiteral("record"),
                                                 m_window.stationForNames(),
                                                 {tr("CSV 文件 (*.csv)")}});
    if (!path.isEmpty())
        m_trend->startRecording(path); // says itself what kept it from starting
}

void frmMainMenu::onAbout()
{
    QMessageBox::about(
        &m_window, tr("关于"),
        tr("VX16-T 热电偶型 调试软件 %1\n%2")
            .arg(QCoreApplication::applicationVersion(), QString::fromLatin1(kMakerUrl)));
}

} // namespace vx16t
