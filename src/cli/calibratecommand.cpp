#include "calibratecommand.h"

#include "Certificate.h"
#include "ModuleReport.h"
#include "commands.h"
#include "decoder.h"
#include "profile.h"
#include "registers.h"
#include "session.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <chrono>
#include <thread>

namespace vx16t::cli {

namespace {

using namespace std::chrono;
using profile::ChannelCalibration;
using profile::SampleSummary;

QString tr(const char* text)
{
    return QCoreApplication::translate("cli", text);
}

QString tenths(int value)
{
    return QString::fromStdString(TenthsText(value));
}

int readRegisters(Session& session, std::uint16_t first, std::uint16_t count,
                  std::vector<std::uint16_t>& values)
{
    const Operation* op = profile::ReadOperation(first, count);
    if (!op)
        return kExitUsage;
    ReplyCheck check;
    const int code = session.request(*op, {}, check);
    values = check.registers;
    return code;
}

// N reads of the eight temperatures, one interval apart; per channel the values read.
int sample(const Options& options, Session& session,
           std::array<std::vector<std::int16_t>, reg::kChannels>& samples)
{
    auto slot = steady_clock::now();
    for (int n = 0; n < options.samples; ++n) {
        if (n > 0) {
            slot += milliseconds(options.intervalMs);
            std::this_thread::sleep_until(slot);
        }
        std::vector<std::uint16_t> temps;
        if (const int code = readRegisters(session, reg::kTempFirst, reg::kChannels, temps);
            code != kExitOk)
            return code;
        for (std::size_t i = 0; i < reg::kChannels && i < temps.size(); ++i)
            samples[i].push_back(static_cast<std::int16_t>(temps[i]));
    }
    return kExitOk;
}

QString summaryText(const SampleSummary& s)
{
    if (s.count == 0)
        return tr("没有读数");
    return tr("均值 %1 °C, 离散 %2 °C").arg(profile::MeanText(s.mean), tenths(s.spread));
}

QString writeCertificate(const Options& options, const profile::Certificate& certificate)
{
    switch (options.reportFormat) {
    case Options::ReportFormat::Json:
        return report::WriteText(
            QJsonDocument(profile::CertificateJson(certificate)).toJson(QJsonDocument::Indented),
            options.output);
    case Options::ReportFormat::Html:
        return report::WriteText(profile::CertificateHtml(certificate).toUtf8(), options.output);
    case Options::ReportFormat::Pdf:
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return QStringLiteral("PDF needs a QGuiApplication");
        return report::WritePdf(profile::CertificateHtml(certificate), options.output);
    }
    return {};
}

} // namespace

int RunCalibrate(const Options& options, Session& session, Output& out)
{
    if (!options.output.isEmpty()) {
        if (const QString problem = SaveFileProblem(options.output); !problem.isEmpty()) {
            session.complain(tr("无法写入校准证书 %1: %2。")
                                 .arg(QDir::toNativeSeparators(options.output), problem));
            return kExitUsage;
        }
    }
    if (const int code = session.open(); code != kExitOk)
        return code;

    profile::Certificate certificate;
    certificate.time = QDateTime::currentDateTime();
    certificate.port = session.where();
    certificate.station = options.station;
    certificate.reference = options.referenceTenths;
    certificate.samples = options.samples;
    certificate.intervalMs = options.intervalMs;

    std::vector<std::uint16_t> values;
    if (readRegisters(session, reg::kRandomId, 1, values) == kExitOk && !values.empty())
        certificate.moduleId = values.front();
    if (readRegisters(session, reg::kStation, 1, values) == kExitOk && !values.empty())
        certificate.station = values.front();
    std::vector<std::uint16_t> offsets;
    if (const int code = readRegisters(session, reg::kOffsetFirst, reg::kChannels, offsets);
        code != kExitOk)
        return code;

    out.text(tr("参考温度 %1 °C, 每个通道采样 %2 次 ...")
                 .arg(tenths(options.referenceTenths))
                 .arg(options.samples) +
             QLatin1Char('\n'));
    std::array<std::vector<std::int16_t>, reg::kChannels> before;
    if (const int code = sample(options, session, before); code != kExitOk)
        return code;

    std::vector<std::uint16_t> newOffsets = offsets;
    bool anyToWrite = false;
    for (const int ch : options.calibrateChannels) {
        const auto i = std::size_t(ch - 1);
        ChannelCalibration c;
        c.channel = ch;
        c.offsetBefore = static_cast<std::int16_t>(offsets[i]);
        c.before = profile::Summarize(before[i]);
        c.proposal = profile::ProposeOffset(c.before, c.offsetBefore, options.referenceTenths);
        if (c.proposal.verdict == profile::Verdict::Ok) {
            newOffsets[i] = static_cast<std::uint16_t>(c.proposal.newOffset);
            anyToWrite = true;
        }
        QString line = QStringLiteral("CH%1  ").arg(ch) + summaryText(c.before) +
                       tr(", 偏移值 %1").arg(tenths(c.offsetBefore));
        if (c.proposal.verdict == profile::Verdict::Ok)
            line += QStringLiteral(" -> ") + tenths(c.proposal.newOffset);
        else
            line += QStringLiteral(": ") + profile::ResultText(c, false, options.referenceTenths);
        out.text(line + QLatin1Char('\n'));
        certificate.channels.push_back(c);
    }

    int code = kExitOk;
    if (options.applyOffsets && anyToWrite) {
        certificate.applied = true;
        const profile::WriteRequest request =
            profile::RequestOf({profile::Item::Offsets, newOffsets});
        ReplyCheck check;
        if (const int written = session.request(*request.op, request.fields, check);
            written != kExitOk)
            return written;
        std::vector<std::uint16_t> readBack;
        if (const int read = readRegisters(session, reg::kOffsetFirst, reg::kChannels, readBack);
            read != kExitOk) {
            session.complain(tr("新的偏移值已写入, 但无法读回。"));
            return read;
        }
        out.text(tr("已写入新的偏移值, 再次采样检查 ...") + QLatin1Char('\n'));
        std::array<std::vector<std::int16_t>, reg::kChannels> after;
        code = sample(options, session, after);
        for (ChannelCalibration& c : certificate.channels) {
            const auto i = std::size_t(c.channel - 1);
            if (c.proposal.verdict != profile::Verdict::Ok)
                continue;
            c.offsetAfter = static_cast<std::int16_t>(readBack[i]);
            if (code == kExitOk)
                c.after = profile::Summarize(after[i]);
            out.text(QStringLiteral("CH%1  ").arg(c.channel) +
                     (c.after ? summaryText(*c.after) : tr("没有读数")) +
                     tr(", 偏移值 %1: %2")
                         .arg(tenths(*c.offsetAfter))
                         .arg(profile::ResultText(c, true, options.referenceTenths)) +
                     QLatin1Char('\n'));
        }
    } else if (!options.applyOffsets && anyToWrite) {
        out.text(tr("未写入: 加 --apply 写入新的偏移值并检查。") + QLatin1Char('\n'));
    }

    if (!options.output.isEmpty()) {
        if (const QString failure = writeCertificate(options, certificate); !failure.isEmpty()) {
            session.complain(tr("无法写入校准证书 %1: %2。")
                                 .arg(QDir::toNativeSeparators(options.output), failure));
            return kExitUsage;
        }
        out.text(tr("校准证书已写入 %1。").arg(QDir::toNativeSeparators(options.output)) +
                 QLatin1Char('\n'));
    }
    if (code != kExitOk)
        return code;
    if (!certificate.passed()) {
        QStringList failed;
        for (const ChannelCalibration& c : certificate.channels) {
            if (!c.passed(certificate.applied, options.referenceTenths))
                failed << QStringLiteral("CH%1").arg(c.channel);
        }
        session.complain(tr("以下通道未能校准: %1。").arg(failed.join(QStringLiteral(", "))));
        return kExitIncomplete;
    }
    out.text((certificate.applied ? tr("校准完成: 所有通道合格。") : tr("所有通道可以校准。")) +
             QLatin1Char('\n'));
    return kExitOk;
}

} // namespace vx16t::cli
