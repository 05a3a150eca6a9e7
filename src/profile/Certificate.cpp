/*
 * Judges a calibration channel by channel and renders it as JSON and as an HTML page. Values stay
 * in tenths of a degree until they are output, where they are divided by 10.
 * ChannelCalibration::passed is the single judgement behind both the channel results in the JSON
 * and the overall result; ResultText tests the same conditions in the same order to put the first
 * failing one into words, so the two must be changed together. Nothing here alters the
 * certificate.
 */
#include "profile/Certificate.h"

#include "protocol/decoder.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace vx16t::profile {

namespace {

QString tenths(int value)
{
    return QString::fromStdString(TenthsText(value));
}

QJsonObject summaryJson(const SampleSummary& s)
{
    // Without samples there is no mean or spread, so both become null rather than a 0 that would
    // read as 0 °C. The counts are written in either case.
    return {{QStringLiteral("mean"), s.count ? QJsonValue(s.mean / 10) : QJsonValue()},
            {QStringLiteral("spread"), s.count ? QJsonValue(s.spread / 10.0) : QJsonValue()},
            {QStringLiteral("samples"), s.count},
            {QStringLiteral("open"), s.open}};
}

// Fixed keys for the JSON, independent of the running language; programs reading the file may
// depend on them, so they should not follow a change of the display texts.
const char* verdictKey(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ok:
        return "ok";
    case Verdict::Open:
        return "open";
    case Verdict::NoSamples:
        return "no-samples";
    case Verdict::Unsteady:
        return "unsteady";
    // Leaves the switch for the return below, which also gives the function a value on every path.
    // With no default label, a compiler can still warn when a new verdict is not handled.
    case Verdict::OutOfRange:
        break;
    }
    return "out-of-range";
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

bool ChannelCalibration::passed(bool applied, int reference) const
{
    if (proposal.verdict != Verdict::Ok)
        return false;
    // Before a write the verdict is all there is to judge, so a channel with a usable proposal
    // passes. The whole certificate can therefore read as passed while applied is false.
    if (!applied)
        return true;
    // An empty offsetAfter never equals a number, so a missing read-back fails like a wrong one.
    // With a proposal of -3, the module must read back -3 and the new mean must also lie within
    // the tolerance.
    return offsetAfter == proposal.newOffset && after && WithinTolerance(*after, reference);
}

bool Certificate::passed() const
{
    for (const ChannelCalibration& c : channels) {
        if (!c.passed(applied, reference))
            return false;
    }
    // A certificate without channels has proved nothing and does not pass, though the loop found
    // no failure.
    return !channels.empty();
}

QString MeanText(double value)
{
    // A mean of whole tenths can fall between two of them, hence the second decimal: 234.5 gives
    // "23.45". QString::number ignores the locale, so the separator is always a point.
    return QString::number(value / 10, 'f', 2);
}

QString ResultText(const ChannelCalibration& c, bool applied, int reference)
{
    // Every verdict but Ok ends here with its reason; the limits quoted come from the constants,
    // so the text follows them when they change.
    switch (c.proposal.verdict) {
    case Verdict::Open:
        return QCoreApplication::translate("calibration", "断线, 不校准");
    case Verdict::NoSamples:
        return QCoreApplication::translate("calibration", "没有读数, 不校准");
    case Verdict::Unsteady:
        return QCoreApplication::translate("calibration",
                                           "离散 %1 °C 超过 %2 °C, 读数不稳定, 不校准")
            .arg(tenths(c.before.spread), tenths(kSpreadLimitTenths));
    case Verdict::OutOfRange:
        return QCoreApplication::translate("calibration",
                                           "新的偏移值 %1 超出模块的设置范围 -12.8~12.7, 不校准")
            .arg(tenths(c.proposal.newOffset));
    case Verdict::Ok:
        break;
    }
    if (!applied)
        return QCoreApplication::translate("calibration", "可写入 (未写入)");
    // Also true when nothing was read back, which is shown as "-". This comes before the mean
    // because a reading taken with the wrong offset says nothing about the proposed one.
    if (c.offsetAfter != c.proposal.newOffset)
        return QCoreApplication::translate("calibration", "偏移值写入 %1, 读回 %2")
            .arg(tenths(c.proposal.newOffset),
                 c.offsetAfter ? tenths(*c.offsetAfter) : QStringLiteral("-"));
    if (!c.after || !WithinTolerance(*c.after, reference))
        return QCoreApplication::translate("calibration",
                                           "校准后均值 %1 °C 不在参考温度 ±%2 °C 以内")
            .arg(c.after ? MeanText(c.after->mean) : QStringLiteral("-"),
                 tenths(kAfterToleranceTenths));
    return QCoreApplication::translate("calibration", "合格");
}

QJsonObject CertificateJson(const Certificate& cert)
{
    QJsonArray channels;
    for (const ChannelCalibration& c : cert.channels) {
        QJsonObject object{
            {QStringLiteral("channel"), c.channel},
            {QStringLiteral("offsetBefore"), c.offsetBefore / 10.0},
            {QStringLiteral("before"), summaryJson(c.before)},
            {QStringLiteral("verdict"), QString::fromLatin1(verdictKey(c.proposal.verdict))},
            {QStringLiteral("result"), c.passed(cert.applied, cert.reference)
                                           ? QStringLiteral("passed")
                                           : QStringLiteral("failed")},
        };
        // A new offset is given for these two verdicts only; for OutOfRange it shows how far the
        // value lies outside the module's range. For the other verdicts the key is left out.
        if (c.proposal.verdict == Verdict::Ok || c.proposal.verdict == Verdict::OutOfRange)
            object.insert(QStringLiteral("offsetProposed"), c.proposal.newOffset / 10.0);
        // Left out, not null, when there is no read-back or no second summary, so a reader must
        // test whether the key exists. moduleId below differs: its key is always there and is null
        // when the identifier was not read.
        if (c.offsetAfter)
            object.insert(QStringLiteral("offsetAfter"), *c.offsetAfter / 10.0);
        if (c.after)
            object.insert(QStringLiteral("after"), summaryJson(*c.after));
        channels.append(object);
    }
    // The two limits are stored beside the results, so the file can still be judged by the values
    // it was made with after the constants change.
    QJsonObject object{
        {QStringLiteral("time"), cert.time.toString(Qt::ISODate)},
        {QStringLiteral("port"), cert.port},
        {QStringLiteral("station"), cert.station},
        {QStringLiteral("reference"), cert.reference / 10.0},
        {QStringLiteral("samples"), cert.samples},
        {QStringLiteral("intervalMs"), cert.intervalMs},
        {QStringLiteral("spreadLimit"), kSpreadLimitTenths / 10.0},
        {QStringLiteral("tolerance"), kAfterToleranceTenths / 10.0},
        {QStringLiteral("applied"), cert.applied},
        {QStringLiteral("result"),
         cert.passed() ? QStringLiteral("passed") : QStringLiteral("failed")},
        {QStringLiteral("channels"), channels},
    };
    object.insert(QStringLiteral("moduleId"),
                  cert.moduleId ? QJsonValue(*cert.moduleId) : QJsonValue());
    return object;
}

QString CertificateHtml(const Certificate& cert)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                   escaped(QCoreApplication::translate("calibration", "VX16-T 偏移校准证书")) +
                   QStringLiteral("</title></head><body>\n<h1>") +
                   escaped(QCoreApplication::translate("calibration", "VX16-T 偏移校准证书")) +
                   QStringLiteral("</h1>\n<table>\n");
    // Escapes both texts, so a port name with "<" or "&" cannot break the markup. Passing both to
    // one arg() call fills them in a single pass: a "%2" inside the name stays plain text.
    const auto row = [&html](const QString& name, const QString& value) {
        html += QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>\n")
                    .arg(escaped(name), escaped(value));
    };
    row(QCoreApplication::translate("calibration", "时间"),
        cert.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t")));
    row(QCoreApplication::translate("calibration", "端口"), cert.port);
    row(QCoreApplication::translate("calibration", "站地址"), QString::number(cert.station));
    row(QCoreApplication::translate("calibration", "模块 ID"),
        cert.moduleId ? QString::number(*cert.moduleId)
                      : QCoreApplication::translate("calibration", "未读到"));
    row(QCoreApplication::translate("calibration", "参考温度"),
        tenths(cert.reference) + QStringLiteral(" °C"));
    row(QCoreApplication::translate("calibration", "采样"),
        QCoreApplication::translate("calibration", "每个通道 %1 次, 间隔 %2 ms")
            .arg(cert.samples)
            .arg(cert.intervalMs));
    row(QCoreApplication::translate("calibration", "判据"),
        QCoreApplication::translate("calibration",
                                    "离散不超过 %1 °C; 校准后均值在参考温度 ±%2 °C 以内")
            .arg(tenths(kSpreadLimitTenths), tenths(kAfterToleranceTenths)));
    row(QCoreApplication::translate("calibration", "结果"),
        cert.passed() ? QCoreApplication::translate("calibration", "合格")
                      : QCoreApplication::translate("calibration", "不合格"));
    html +=
        QStringLiteral("</table>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr>");
    // The order of these heads must match the order of the cells built for each channel below.
    for (const QString& head : {QCoreApplication::translate("calibration", "通道"),
                                QCoreApplication::translate("calibration", "偏移值 (前)"),
                                QCoreApplication::translate("calibration", "均值 (前)"),
                                QCoreApplication::translate("calibration", "离散 (前)"),
                                QCoreApplication::translate("calibration", "偏移值 (后)"),
                                QCoreApplication::translate("calibration", "均值 (后)"),
                                QCoreApplication::translate("calibration", "离散 (后)"),
                                QCoreApplication::translate("calibration", "结果")})
        html += QStringLiteral("<th>%1</th>").arg(escaped(head));
    html += QStringLiteral("</tr>\n");
    for (const ChannelCalibration& c : cert.channels) {
        const QString dash = QStringLiteral("-");
        // A dash stands for a value that was not obtained. The summary after the write needs two
        // tests, since it may be absent or present with no samples counted.
        const QStringList cells{
            QStringLiteral("CH%1").arg(c.channel),
            tenths(c.offsetBefore),
            c.before.count ? MeanText(c.before.mean) : dash,
            c.before.count ? tenths(c.before.spread) : dash,
            c.offsetAfter ? tenths(*c.offsetAfter) : dash,
            c.after && c.after->count ? MeanText(c.after->mean) : dash,
            c.after && c.after->count ? tenths(c.after->spread) : dash,
            ResultText(c, cert.applied, cert.reference),
        };
        html += QStringLiteral("<tr>");
        for (const QString& cell : cells)
            html += QStringLiteral("<td>%1</td>").arg(escaped(cell));
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

} // namespace vx16t::profile
