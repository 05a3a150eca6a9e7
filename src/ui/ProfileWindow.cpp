/*
 * Reads a module's settings over the line, then either saves them as a profile file or compares
 * them with a wanted profile and writes that on request. start() runs the read on the runner's
 * thread and passes status and settings to onRead, which saves, or lists the differences and
 * enables the write button. A click on it runs profile::Apply, and onApplied reports the outcome.
 * Results cross threads in shared objects: the work fills them, and the follow-up reads them on
 * the window's thread after the worker has ended.
 */
#include "ui/ProfileWindow.h"

#include "profile/RtuModuleLink.h"
#include "profile/profilefile.h"
#include "record/savefile.h"
#include "report/ModuleReport.h"
#include "ui/workparts.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx16t {

namespace {

using profile::ApplyResult;
using profile::Difference;
using profile::LinkStatus;

// A difference without a held value shows "-" in its place.
QString differenceText(const Difference& d)
{
    return ProfileWindow::tr("%1: 模块 %2, 配置文件 %3")
        .arg(profile::ItemKey(d.item, d.channel),
             d.held ? profile::ValueText(d.item, *d.held) : QStringLiteral("-"),
             profile::ValueText(d.item, d.wanted));
}

} // namespace

ProfileWindow::ProfileWindow(Mode mode, Target target, QString path, profile::Settings wanted,
                             QWidget* parent)
    : QDialog(parent), m_mode(mode), m_target(std::move(target)), m_path(std::move(path)),
      m_wanted(wanted)
{
    setObjectName("profileWindow");
    setWindowTitle(mode == Mode::Save ? tr("保存为配置文件") : tr("应用配置文件"));
    m_status = MakeStatusLine(QString(), "profileStatus", this);
    m_text = MakeReadOnlyText("profileText", this);
    m_write = MakeButton(tr("写入"), "profileWrite", this, false);
    m_write->setVisible(mode == Mode::Apply);
    m_close = MakeButton(tr("关闭"), "profileClose", this);
    auto* buttons = MakeButtonRow({}, {m_write, m_close});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // Both buttons go off before the run starts: the runner takes one run at a time, and the
    // disabled close button is also what closeEvent checks to recognise a write. The work reads
    // m_target and m_wanted from the other thread, so they must not change while it runs.
    connect(m_write, &QPushButton::clicked, this, [this] {
        m_write->setEnabled(false);
        m_close->setEnabled(false);
        m_status->setText(tr("正在写入并读回 ..."));
        auto result = std::make_shared<ApplyResult>();
        run(
            [this, result](profile::ModuleLink& link, QString&) {
                *result = profile::Apply(link, m_target.address, m_wanted);
            },
            [this, result](const QString& fault) { onApplied(*result, fault); });
    });
}

ProfileWindow::~ProfileWindow() = default;

QString ProfileWindow::text() const
{
    return m_status->text() + QLatin1Char('\n') + m_text->toPlainText();
}

void ProfileWindow::addLine(const QString& line)
{
    m_text->appendPlainText(line);
}

QString ProfileWindow::where(const Target& target, const profile::Address& address)
{
    return tr("站 %1, %2 %3")
        .arg(address.station)
        .arg(target.label, LineSettingsText(profile::LineOf(address)));
}

// The runner has joined its thread before it calls `then`, so busy() is already false there and
// another run may start.
void ProfileWindow::run(std::function<void(profile::ModuleLink&, QString& fault)> work,
                        std::function<void(const QString& fault)> then)
{
    m_runner.run(m_target.device, m_target.address, std::move(work), std::move(then));
}

void ProfileWindow::start()
{
    m_status->setText(tr("正在读取 %1 ...").arg(where(m_target, m_target.address)));
    auto held = std::make_shared<profile::Settings>();
    // Starts as Lost because the work is skipped when the link cannot be opened; onRead then takes
    // the failure path instead of using settings that were never read.
    auto status = std::make_shared<LinkStatus>(LinkStatus::Lost);
    run([held, status](profile::ModuleLink& link,
                       QString&) { *status = profile::ReadAll(link, *held); },
        [this, held, status](const QString& fault) { onRead(*status, *held, fault); });
}

void ProfileWindow::onRead(LinkStatus status, const profile::Settings& held, const QString& fault)
{
    if (status != LinkStatus::Ok) {
        m_status->setText(tr("无法读取模块: %1").arg(fault));
        emit finished();
        return;
    }
    if (m_mode == Mode::Save) {
        // Settings that cannot be saved return before SaveFile, so a file already at m_path is
        // left as it was.
        if (const QString reason = profile::UnsavableReason(held); !reason.isEmpty()) {
            m_status->setText(tr("未写入 %1: %2").arg(QDir::toNativeSeparators(m_path), reason));
            emit finished();
            return;
        }
        const QString failure = record::SaveFile(m_path, profile::ProfileJson(held));
        m_status->setText(
            failure.isEmpty()
                ? tr("已将模块的设置保存到 %1。").arg(QDir::toNativeSeparators(m_path))
                : tr("无法写入 %1: %2").arg(QDir::toNativeSeparators(m_path), failure));
        // The settings read are shown whether or not the file could be written.
        m_text->setPlainText(QString::fromUtf8(profile::ProfileJson(held)));
        emit finished();
        return;
    }
    // Nothing has been written yet: with two differences the text gets two lines, the status
    // counts 2, and the module stays unchanged until the button is clicked.
    const std::vector<Difference> differences = profile::Diff(m_wanted, held);
    for (const Difference& d : differences)
        addLine(differenceText(d));
    if (differences.empty()) {
        m_status->setText(tr("模块与配置文件一致, 无需写入。"));
        emit finished();
        return;
    }
    m_status->setText(
        tr("有 %1 处与配置文件不同。按 \"写入\" 写入模块并读回。").arg(differences.size()));
    m_write->setEnabled(true);
    emit finished();
}

void ProfileWindow::onApplied(const ApplyResult& result, const QString& fault)
{
    using Outcome = ApplyResult::Outcome;
    // Only the close button comes back. The write button stays off, since it is onRead that
    // enables it after a fresh comparison.
    m_close->setEnabled(true);
    // An empty line sets the result apart from the differences listed by onRead.
    addLine(QString());
    switch (result.taken) {
    case ApplyResult::Taken::AtOnce:
        addLine(tr("模块立即使用了新的线路设置。"));
        break;
    case ApplyResult::Taken::AtRestart:
        addLine(tr("模块保存了新的线路设置, 重启后才使用: 已在原设置下重启模块。"));
        break;
    case ApplyResult::Taken::NoLineChange:
        break;
    }
    QString status;
    switch (result.outcome) {
    case Outcome::Same:
        status = tr("模块与配置文件一致, 没有写入。");
        break;
    case Outcome::Applied:
        status = tr("已写入 %1 处不同, 全部读回无误。").arg(result.differences.size());
        break;
    case Outcome::NotHeld:
        status = tr("读回与写入不符:");
        for (const Difference& d : result.notHeld)
            addLine(tr("%1 写入 %2, 读回 %3")
                        .arg(profile::ItemKey(d.item, d.channel),
                             profile::ValueText(d.item, d.wanted),
                             d.held ? profile::ValueText(d.item, *d.held) : QStringLiteral("-")));
        break;
    case Outcome::ReadFailed:
        status = tr("无法读取模块, 没有写入: %1").arg(fault);
        break;
    case Outcome::WriteFailed:
        status = tr("写入失败, 之后的项未写入: %1").arg(fault);
        break;
    case Outcome::NoAnswer:
        status = tr("已写入, 但无法读回: %1").arg(fault);
        break;
    }
    m_status->setText(status);
    // Checked apart from the outcome, since a write can change the station or line settings and so
    // where the module answers. moved() goes out before finished(), so a listener has the new
    // address by the time the run is reported as over.
    if (result.answersAt) {
        addLine(tr("模块现在应答于: %1。").arg(where(m_target, *result.answersAt)));
        emit moved(*result.answersAt);
    } else {
        addLine(tr("模块在试过的设置下都没有应答。请检查接线和模块供电, 必要时搜索总线上的模块。"));
    }
    emit finished();
}

// A first read does not hold the window open, because the close button stays enabled during it;
// both conditions are met only between the write click and onApplied.
void ProfileWindow::closeEvent(QCloseEvent* event)
{
    // A write under way is not left half done by a closed window.
    if (m_runner.busy() && !m_close->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vx16t
