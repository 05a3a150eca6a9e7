#include "ui/frmMain.h"

#include "lang/language.h"
#include "lang/replyfault.h"
#include "lang/text.h"
#include "protocol/exchange.h"
#include "protocol/registers.h"
#include "report/fonts.h"
#include "serial/line.h"
#include "serial/portname.h"
#include "ui/ScreenFit.h"
#include "ui/controls.h"
#include "ui/frmMainScan.h"
#include "ui/icon.h"
#include "ui/maker.h"
#include "ui/portlistbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

namespace vx16t {

namespace {

// The tooltip a line-settings list has from the control table, kept while a network hint is added.
constexpr const char* kOwnToolTip = "vx16tOwnToolTip";

QFont windowSystemFont(double pointSize, bool bold)
{
    return SongtiFont(pointSize, bold);
}

// What a field holds, in the technician's words, for messages about it.
QString fieldMeaning(Field field)
{
    if (field >= Field::just1 && field <= Field::just8)
        return frmMain::tr("偏移值 CH%1").arg(index(field) - index(Field::just1) + 1);
    if (field >= Field::CH1 && field <= Field::CH8)
        return frmMain::tr("实时温度 CH%1").arg(index(field) - index(Field::CH1) + 1);
    switch (field) {
    case Field::Slaveaddr:
        return frmMain::tr("站地址");
    case Field::fhGPRSaddr:
        return frmMain::tr("站地址设置");
    default:
        return ViewText(FieldName(field));
    }
}

} // namespace

frmMain::frmMain(frmMainServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_notify(std::move(services.notify)), m_sio(services.sio), m_ticks(services.ticks),
      m_portMap(std::move(services.portMap)), m_portSources(std::move(services.portSources)),
      m_settings([this](const Notice& notice) { notify(notice); })
{
    setObjectName("frmMain");
    setWindowTitle(ControlText(kWindowCaption) +
                   QUrl(QString::fromUtf8(kMakerUrl)).host().toUpper());
    setWindowIcon(AppIcon());
    setFont(windowSystemFont(kWindowFontPt, false));

    // The menu bar speaks in the desktop's own font, not the window's 14.25 pt Songti.
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName("menuBar");
    m_menuBar->setFont(QApplication::font());
    m_client = new QWidget(this);
    m_client->setObjectName("clientArea");
    m_fit = std::make_unique<MainWindowFit>(*this, *m_menuBar, *m_client, m_controls,
                                            std::move(services.screenArea));
    m_fit->fit(m_fullView);

    buildControls();
    buildTimers();
    wireControls();
    load();
    fitAndCentre();
    m_txtMonitor->setFocus();
}

void frmMain::fitAndCentre()
{
    m_fit->fit(m_fullView);
    m_fit->centre();
}

void frmMain::setFullView(bool full)
{
    if (full == m_fullView)
        return;
    m_fullView = full;
    for (const char* name : kAllFunctionsControls)
        m_controls.value(QString::fromUtf8(name))->setVisible(full);
    m_fit->fit(m_fullView);
    // A window that grew must still lie wholly on the screen.
    if (isVisible() && !m_fit->screenArea().available.contains(frameGeometry()))
        m_fit->centre();
}

QString frmMain::monitorText() const
{
    return m_txtMonitor->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void frmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame's size is known once the window exists on the screen: fit and centre it again
    // then, and again whenever it moves to another screen.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_fit->fit(m_fullView);
        m_fit->centre();
        if (QWindow* handle = windowHandle())
            connect(handle, &QWindow::screenChanged, this, [this] { m_fit->fit(m_fullView); });
    }
}

frmMain::~frmMain()
{
    unload();
}

cAutoComm* frmMain::oAC() const
{
    return m_scan ? m_scan->oAC() : nullptr;
}

void frmMain::buildControls()
{
    for (const ControlRow& row : Controls()) {
        QWidget* parent = row.parent ? m_controls.value(QString::fromUtf8(row.parent)) : m_client;
        Q_ASSERT(parent);
        const QString text = ControlCaption(row);
        QWidget* widget = nullptr;
        switch (row.kind) {
        case ControlKind::Frame:
            widget = new QGroupBox(text, parent);
            break;
        case ControlKind::Label: {
            auto* label = new QLabel(text, parent);
            if (row.centred)
                label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::TextBox: {
            auto* edit = new QLineEdit(text, parent);
            if (row.centred)
                edit->setAlignment(Qt::AlignCenter);
            widget = edit;
            break;
        }
        case ControlKind::Monitor: {
            auto* monitor = new QPlainTextEdit(parent);
            // The log needs no undo history; unbounded, it would outgrow the bounded text.
            monitor->setUndoRedoEnabled(false);
            monitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Tab moves on to the next control instead of typing into the log.
            monitor->setTabChangesFocus(true);
            m_txtMonitor = monitor;
            widget = monitor;
            break;
        }
        case ControlKind::DropDownList:
        case ControlKind::DropDownCombo: {
            auto* combo = new QComboBox(parent);
            combo->addItems(EntryTexts(row.entries));
            combo->setCurrentIndex(-1);
            if (row.kind == ControlKind::DropDownCombo) {
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                combo->setCurrentIndex(-1);
                combo->setEditText(text);
            }
            widget = combo;
            break;
        }
        case ControlKind::Button: {
            widget = new QPushButton(text, parent);
            break;
        }
        }
        const QString name = QString::fromUtf8(row.name);
        widget->setObjectName(name);
        if (row.tooltip)
            widget->setToolTip(ControlText(row.tooltip));
        if (row.rgb != kNoColour) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::WindowText, QColor::fromRgb(row.rgb));
            widget->setPalette(palette);
        }
        if (!row.visible)
            widget->hide();
        m_controls.insert(name, widget);
    }
    m_fit->layOutControls(m_fullView);

    for (std::size_t i = 0; i < kFieldCount; ++i) {
        m_fields[i] = m_controls.value(ViewText(FieldName(static_cast<Field>(i))));
        Q_ASSERT(m_fields[i]);
    }
    m_ComboPort = qobject_cast<QComboBox*>(m_controls.value("ComboPort"));
    m_Combt = qobject_cast<QComboBox*>(m_controls.value("Combt"));
    m_StopBit = qobject_cast<QComboBox*>(m_controls.value("StopBit"));
    m_Parity = qobject_cast<QComboBox*>(m_controls.value("Parity"));
    m_cmdOpenPort = qobject_cast<QPushButton*>(m_controls.value("cmdOpenPort"));
    m_cmdClosePort = qobject_cast<QPushButton*>(m_controls.value("cmdClosePort"));
    m_Command1 = qobject_cast<QPushButton*>(m_controls.value("Command1"));

    m_txtMonitor->setPlainText(QString(MonitorNotice()).replace("\r\n", "\n"));
    m_txtMonitor->moveCursor(QTextCursor::End);

    // The monitor comes first in the keyboard order, then the rest in creation order.
    QWidget* previous = m_txtMonitor;
    for (const ControlRow& row : Controls()) {
        QWidget* widget = m_controls.value(QString::fromUtf8(row.name));
        if (widget == m_txtMonitor || widget->focusPolicy() == Qt::NoFocus)
            continue;
        setTabOrder(previous, widget);
        previous = widget;
    }
}

void frmMain::buildTimers()
{
    for (const TimerRow& row : Timers()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromUtf8(row.name));
        timer->setInterval(row.intervalMs);
        timer->setTimerType(Qt::PreciseTimer);
        if (timer->objectName() == "timerPCComm")
            m_timerPCComm = timer;
        else if (timer->objectName() == "Timer1")
            m_Timer1 = timer;
        else
            m_Timer2 = timer; // never started
    }
}

void frmMain::wireControls()
{
    for (const Operation& op : Operations()) {
        auto* button = qobject_cast<QPushButton*>(m_controls.value(ViewText(op.button)));
        Q_ASSERT(button);
        if (button)
            connect(button, &QPushButton::clicked, this, [this, &op] { runOperation(op); });
    }
    const auto clicked = [this](const char* name, void (frmMain::*handler)()) {
        auto* button = qobject_cast<QPushButton*>(m_controls.value(name));
        connect(button, &QPushButton::clicked, this, handler);
    };
    clicked("cmdOpenPort", &frmMain::onOpenPort);
    clicked("cmdClosePort", &frmMain::onClosePort);
    clicked("Command23", &frmMain::clearMonitor);
    clicked("Command24", &frmMain::resetOffsets);
    clicked("Command56", &frmMain::resetTypes);
    connect(m_Command1, &QPushButton::clicked, this, &frmMain::scanRequested);
    connect(this, &frmMain::scanRequested, this, [this] {
        if (m_scan)
            m_scan->start(m_oComm.get());
    });

    // The 43000 guard: a change, a pick and the list losing the focus all end on 9600.
    QComboBox* bt = list(Field::bt);
    connect(bt, &QComboBox::currentIndexChanged, this, &frmMain::applyBaudGuard);
    connect(bt, &QComboBox::activated, this, &frmMain::applyBaudGuard);
    bt->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == list(Field::bt))
        applyBaudGuard();
    return QWidget::eventFilter(watched, event);
}

// ---- load and unload ----

void frmMain::load()
{
    m_AllowMonitor = true;
    m_oComm = std::make_unique<cComm>(m_sio, m_ticks);
    m_scan = std::make_unique<frmMainScan>(frmMainScan::Window{
        .widget = *this,
        .portMap = m_portMap,
        .appendMonitor = [this](const QString& text) { AppendMonitor(text); },
        .setPendingRequest = [this](std::int32_t kind) { setPendingRequest(kind); },
    });
    // Queued: the port object finishes closing itself before the window looks at it.
    connect(m_oComm.get(), &cComm::PortLost, this, &frmMain::onPortLost, Qt::QueuedConnection);

    m_StopBit->setCurrentIndex(0);
    m_Parity->setCurrentIndex(0);
    m_oComm->InitObject(m_timerPCComm);
    m_line = std::make_unique<LineQueue>(*m_oComm, m_ticks, m_timerPCComm);
    connect(m_line.get(), &LineQueue::strayBytes, this, &frmMain::logStray);
    connect(m_line.get(), &LineQueue::moduleLate, this,
            [this](std::chrono::milliseconds beyond, std::chrono::milliseconds timeout) {
                if (m_AllowMonitor)
                    AppendMonitor(tr("模块应答比超时晚约 %1 ms，超时已加大到 %2 ms")
                                      .arg(beyond.count())
                                      .arg(timeout.count()));
            });
    SetButtonState();

    // The ports of this machine, following the system while the window runs (portlistbox.h).
    m_portList = AttachPortList(m_ComboPort, m_portSources, *m_oComm, m_portMap,
                                [this] { return m_oComm && !m_oComm->PortOpen() && !oAC(); });
    PortListBox* ports = m_portList;
    for (QComboBox* lineList : {m_Combt, m_StopBit, m_Parity})
        lineList->setProperty(kOwnToolTip, lineList->toolTip());
    connect(m_ComboPort, &QComboBox::currentIndexChanged, this,
            &frmMain::showWhetherLineSettingsApply);
    m_settings.probe();
    if (ports->entries().isEmpty()) {
        notify({tr("未发现串口!"), tr("警告"), QMessageBox::Information});
    } else if (NoneMayBeOpened(ports->entries())) { // ports there are, but this user may open none
        notify({NoPermissionMessage(ports->entries(), MessageStyle::Window), tr("警告"),
                QMessageBox::Information});
    }
    m_settings.restorePortPanel(ports->entries().isEmpty() ? nullptr : ports, *m_Combt);
    showWhetherLineSettingsApply();
}

void frmMain::unload()
{
    if (!m_oComm)
        return;
    m_Timer1->stop();
    m_scan.reset();
    m_line.reset();
    m_oComm->CloseComm();
    m_oComm.reset();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    unload();
    event->accept();
}

// ---- requests ----

void frmMain::runOperation(const Operation& op)
{
    const PreparedResult result = PrepareRequest(op, snapshot());
    if (std::holds_alternative<Refused>(result)) {
        notify({tr("请先选择") + QStringLiteral("\r\n"), {}, QMessageBox::NoIcon});
        return;
    }
    if (const auto* unreadable = std::get_if<UnreadableInput>(&result)) {
        tellUnreadable(*unreadable);
        return;
    }
    const PreparedRequest& request = std::get<PreparedRequest>(result);
    // The fields are blanked at the press, also when the request has to wait its turn: from now
    // on what they showed is no longer the module's answer, and the value that fills them again
    // can only be this request's reply.
    for (Field field : request.blanked)
        blank(field);
    SendCommand(request);
}

void frmMain::tellUnreadable(const UnreadableInput& unreadable)
{
    notify({tr("%1 的内容不是可用的数值，").arg(fieldMeaning(unreadable.field)) +
                QStringLiteral("\r\n") +
                tr("请输入 %1 之间的数。").arg(ProtocolText(unreadable.accepts)),
            {},
            QMessageBox::Information});
}

std::optional<int> frmMain::stationForNames() const
{
    const auto station = TargetStation(snapshot());
    if (const auto* known = std::get_if<std::uint8_t>(&station))
        return *known;
    return std::nullopt;
}

std::optional<std::uint8_t> frmMain::targetStation()
{
    const auto station = TargetStation(snapshot());
    if (const auto* unreadable = std::get_if<UnreadableInput>(&station)) {
        tellUnreadable(*unreadable);
        return std::nullopt;
    }
    return std::get<std::uint8_t>(station);
}

FieldValues frmMain::snapshot() const
{
    FieldValues values;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        if (IsList(field))
            values.select(field, list(field)->currentIndex());
        else
            values.setText(field, textBox(field)->text().toStdString());
    }
    return values;
}

void frmMain::blank(Field field)
{
    if (IsList(field))
        list(field)->setCurrentIndex(-1);
    else
        textBox(field)->setText(QStringLiteral(" "));
}

void frmMain::apply(const FieldUpdate& update)
{
    if (IsList(update.field)) {
        QComboBox* combo = list(update.field);
        if (update.selection >= 0 && update.selection < combo->count())
            combo->setCurrentIndex(update.selection);
    } else {
        textBox(update.field)->setText(ProtocolText(update.text)); // "错误" or a number
    }
}

void frmMain::applyBaudGuard()
{
    QComboBox* bt = list(Field::bt);
    if (bt->currentIndex() == kBaudCode43000)
        bt->setCurrentIndex(kBaudCode9600);
}

// ---- the exchange ----

void frmMain::SendCommand(const PreparedRequest& request)
{
    if (!m_oComm || !m_oComm->PortOpen() || !m_line) {
        m_PendingRequest = request.kind;
        notify({tr("串口未打开!"), {}, QMessageBox::Information});
        return;
    }
    if (request.station == 0)
        noteStationZero();
    // PendingRequest and the frame-sent entry follow the line: they change when the frame is
    // written, so the monitor shows the frames in the order the module got them, and a reply is
    // always judged under the kind of the request it answers.
    LineQueue::Request line;
    line.frame = request.frame;
    line.framing = LineQueue::Framing::QuietGap;
    line.settle = std::chrono::milliseconds(m_Timer1->interval()); // the reply timer's 300 ms
    line.client = this;
    line.sent = [this, text = ViewText(request.monitorText), kind = request.kind](bool written) {
        m_PendingRequest = kind;
        if (m_AllowMonitor)
            AppendMonitor((written ? tr("发送: ") : tr("发送失败: ")) + QStringLiteral("\r\n") +
                          text);
    };
    line.done = [this, request](const LineQueue::Reply& reply) {
        return ParseReply(request, reply);
    };
    m_line->submit(std::move(line));
}

void frmMain::AppendMonitor(const QString& text)
{
    QString lines = text + QStringLiteral("\r\n");
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (m_monitorTimestamps) {
        const QString stamp = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz "));
        lines = stamp + lines;
        lines.replace(QRegularExpression(QStringLiteral("\n(?!$)")), QStringLiteral("\n") + stamp);
    }
    QTextDocument* document = m_txtMonitor->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(lines);
    // Old lines go in batches: one removal per kMonitorTrimLines appended lines instead of one
    // per line keeps the cost of an append the same at any length.
    const int excess = document->blockCount() - kMonitorLines;
    if (excess >= kMonitorTrimLines) {
        QTextCursor oldest(document);
        oldest.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
    m_txtMonitor->moveCursor(QTextCursor::End);
}

bool frmMain::ParseReply(const PreparedRequest& request, const LineQueue::Reply& reply)
{
    const auto log = [this](const QString& text) {
        if (m_AllowMonitor)
            AppendMonitor(text);
    };
    switch (reply.outcome) {
    case LineQueue::Outcome::PortClosed:
        // Sent and then the port was lost: the window says so once, for the port.
        if (!reply.written)
            log(tr("串口未打开，未发送: ") + ViewText(request.monitorText));
        return true;
    case LineQueue::Outcome::Cancelled: // the scan took the port
        if (!reply.written)
            log(tr("检测中，未发送: ") + ViewText(request.monitorText));
        return true;
    case LineQueue::Outcome::NotSent:
        return true; // logged as "发送失败"
    case LineQueue::Outcome::NoReply:
        log(ReplyFaultLine(ReplyFault::NoReply));
        return false;
    case LineQueue::Outcome::Stale:
        log(ReplyFaultLine(ReplyFault::TooEarly) + QStringLiteral(": ") + HexText(reply.bytes));
        return false;
    case LineQueue::Outcome::Doubtful:
        log(tr("应答之后又收到数据，该应答可能属于较早的请求，已丢弃: ") + HexText(reply.bytes));
        return false;
    case LineQueue::Outcome::Reply:
        break;
    }
    m_RxFrame = reply.bytes;
    const Reception reception = JudgeReception(m_RxFrame, request.kind);
    if (reception.verdict != Verdict::Accepted) {
        log(tr("应答校验错误: ") + HexText(m_RxFrame));
        return false;
    }
    if (reception.decoded.codeOutsideList) {
        // A code the module's lists do not hold is no value of the module's: nothing is shown.
        log(tr("收到无效数据: ") + HexText(m_RxFrame));
        return false;
    }
    for (const FieldUpdate& update : reception.decoded.updates)
        apply(update);
    applyBaudGuard();
    log(tr("接收: ") + QStringLiteral("\r\n") + HexText(m_RxFrame));
    if (const std::optional<std::uint8_t> code = reception.decoded.exceptionCode) {
        const QString codeText = HexNumber(*code, 2);
        log(QStringLiteral("%1: %2 %3")
                .arg(ReplyFaultLine(ReplyFault::Exception), codeText,
                     ProtocolText(ExceptionName(*code))));
    }
    return true;
}

void frmMain::logStray(const Bytes& bytes)
{
    if (m_AllowMonitor)
        AppendMonitor(tr("收到无效数据: ") + HexText(bytes));
}

void frmMain::setPendingRequest(std::int32_t kind)
{
    m_PendingRequest = kind;
    if (kind == kKindScan && m_line)
        m_line->standAside();
}

void frmMain::clearMonitor()
{
    m_txtMonitor->setPlainText(QStringLiteral(" "));
}

void frmMain::resetOffsets()
{
    for (int i = 0; i < reg::kChannels; ++i)
        textBox(OffsetField(i))->setText(QStringLiteral("0"));
}

void frmMain::resetTypes()
{
    for (int i = 0; i < reg::kChannels; ++i)
        list(TypeField(i))->setCurrentIndex(0);
}

// ---- the port panel ----

void frmMain::SetButtonState()
{
    const bool open = m_oComm && m_oComm->PortOpen();
    m_ComboPort->setEnabled(!open);
    m_cmdOpenPort->setEnabled(!open);
    m_cmdClosePort->setEnabled(open);
    emit portStateChanged();
}

void frmMain::setLineSettingsEnabled(bool enabled)
{
    m_Command1->setEnabled(enabled);
    m_Combt->setEnabled(enabled);
    m_StopBit->setEnabled(enabled);
    m_Parity->setEnabled(enabled);
}

void frmMain::onOpenPort()
{
    if (m_ComboPort->currentText().isEmpty() || !m_oComm)
        return;
    const int port = vx16t::PortNumberOfEntry(m_ComboPort->currentText());
    const int rate = m_Combt->currentText().toInt();
    m_portLost = false;
    // The result is not shown: the panel's state tells whether the port opened.
    m_oComm->OpenComm(port, rate, m_StopBit->currentIndex(), m_Parity->currentIndex());
    SetButtonState();
    m_settings.savePortPanel(*m_portList, m_ComboPort->currentIndex(), m_Combt->currentIndex());
    // A failed open (a rate the port object cannot set, a port missing or in use) leaves the
    // panel as it was, so that another rate or port can be chosen at once.
    if (m_oComm->PortOpen())
        setLineSettingsEnabled(false);
    if (m_oComm->ModemLinesRefused())
        AppendMonitor(tr("%1 不接受 DTR/RTS 设置: 模块不用这两根线，照常通信").arg(PortName(port)));
    if (m_oComm->NetworkLine())
        AppendMonitor(tr("%1 是网络端口 (%2): 波特率、停止位和校验由网关设定，这里的选择不起作用")
                          .arg(PortName(port), m_portMap.device(port)));
}

void frmMain::setSeveralModulesOn(const QString& device, bool several)
{
    if (several)
        m_severalModulesTold.insert(device, false);
    else
        m_severalModulesTold.remove(device);
}

void frmMain::noteStationZero()
{
    const auto told = m_severalModulesTold.find(m_portMap.device(m_oComm->PortNo()));
    if (told == m_severalModulesTold.end() || *told)
        return;
    *told = true;
    AppendMonitor(tr("注意: 总线搜索在此串口上找到多个模块。发往站地址 0 的请求每个模块都会应答，"
                     "应答相互重叠，无法通过校验，所以在这里读不到站地址 0。请在站地址中填写要读"
                     "的模块的地址 (1~247)。"));
}

void frmMain::releasePort()
{
    onClosePort();
}

void frmMain::onClosePort()
{
    if (m_oComm)
        m_oComm->CloseComm();
    m_portLost = false;
    SetButtonState();
    setLineSettingsEnabled(true);
}

void frmMain::onPortLost()
{
    if (!m_oComm) // the window was closed before the queued report arrived
        return;
    // A loss during a scan is the scan's: it logs the port it lost and goes on with the next,
    // and the panel stays locked until the scan ends.
    if (m_scan && m_scan->reporter().isScanning())
        return;
    // Only the panel's own open shows it open; a port that a scan had open is not its loss.
    if (!m_cmdClosePort->isEnabled())
        return;
    // The port object has closed itself; the panel goes back to its closed state.
    m_portLost = true;
    SetButtonState();
    setLineSettingsEnabled(true);
    AppendMonitor(tr("串口已断开: %1").arg(PortName(m_oComm->PortNo())));
    QString text = tr("串口已断开，请检查连接");
    if (!m_lossNote.isEmpty())
        text += QStringLiteral("\r\n") + std::exchange(m_lossNote, {});
    notify({text, {}, QMessageBox::Information});
}

bool frmMain::chosenPortIsNetwork() const
{
    const int port = vx16t::PortNumberOfEntry(m_ComboPort->currentText());
    return port > 0 && Line::isNetworkName(m_portMap.device(port));
}

void frmMain::showWhetherLineSettingsApply()
{
    const bool network = chosenPortIsNetwork();
    for (QComboBox* lineList : {m_Combt, m_StopBit, m_Parity}) {
        const QString own = lineList->property(kOwnToolTip).toString();
        lineList->setToolTip(network ? own + tr("\n网络端口: 由网关设定，这里的选择不起作用")
                                     : own);
    }
}

LineSettings frmMain::PortChoice::lineSettings() const
{
    LineSettings line; // the panel's stop bits "1", "2" and parity None, Odd, Even
    line.baud = baud;
    line.stopBits = stopIndex == 1 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    line.parity = parityIndex == 1   ? QSerialPort::OddParity
                  : parityIndex == 2 ? QSerialPort::EvenParity
                                     : QSerialPort::NoParity;
    return line;
}

QString frmMain::PortChoice::text() const
{
    const QString line = LineSettingsText(lineSettings());
    const QString name = entry.section(QLatin1Char(' '), 0, 0); // "COM1" of its entry
    return device.isEmpty() ? QStringLiteral("%1, %2").arg(name, line)
                            : QStringLiteral("%1 (%2), %3").arg(name, device, line);
}

frmMain::PortChoice frmMain::portChoice() const
{
    PortChoice choice;
    choice.entry = m_ComboPort->currentText();
    choice.port = vx16t::PortNumberOfEntry(choice.entry);
    choice.device = choice.port > 0 ? m_portMap.device(choice.port) : QString();
    choice.baud = m_Combt->currentText().toInt();
    choice.stopIndex = m_StopBit->currentIndex();
    choice.parityIndex = m_Parity->currentIndex();
    choice.open = m_oComm && m_oComm->PortOpen();
    return choice;
}

void frmMain::useStation(int station, std::int32_t baud,
                         std::optional<QSerialPort::StopBits> stopBits,
                         std::optional<QSerialPort::Parity> parity)
{
    textBox(Field::Slaveaddr)->setText(QString::number(station));
    if (m_oComm && m_oComm->PortOpen())
        return;
    const int entry = m_Combt->findText(QString::number(baud));
    if (entry >= 0)
        m_Combt->setCurrentIndex(entry);
    // The panel's lists: stop bits "1", "2"; parity None, Odd, Even.
    if (stopBits == QSerialPort::OneStop)
        m_StopBit->setCurrentIndex(0);
    else if (stopBits == QSerialPort::TwoStop)
        m_StopBit->setCurrentIndex(1);
    if (parity == QSerialPort::NoParity)
        m_Parity->setCurrentIndex(0);
    else if (parity == QSerialPort::OddParity)
        m_Parity->setCurrentIndex(1);
    else if (parity == QSerialPort::EvenParity)
        m_Parity->setCurrentIndex(2);
}

// ---- helpers ----

void frmMain::notify(const Notice& notice)
{
    if (m_notify)
        m_notify(notice);
    else
        ShowModalNotice(notice, this);
}

QLineEdit* frmMain::textBox(Field field) const
{
    return static_cast<QLineEdit*>(m_fields[index(field)]);
}
QComboBox* frmMain::list(Field field) const
{
    return static_cast<QComboBox*>(m_fields[index(field)]);
}

} // namespace vx16t
