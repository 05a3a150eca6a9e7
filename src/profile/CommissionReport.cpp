/*
 * Turns commissioning rows into the fields of a log and into an HTML report of the whole line.
 * Both outputs share CommissionLogFields, so its order of columns governs the header names, the
 * table heads and the one cell the report replaces; a new column must be added in all of these
 * places.
 */
#include "profile/CommissionReport.h"

#include <QCoreApplication>

namespace vx16t::profile {

QStringList CommissionLogHeader()
{
    return {"time", "random_id", "station", "baud", "profile", "result", "failed"};
}

QStringList CommissionLogFields(const CommissionRow& row)
{
    // A missing identifier or station gives an empty field, not 0, and keeps its place so that
    // later fields stay under their names.
    return {row.time.toString(Qt::ISODate),
            row.id ? QString::number(*row.id) : QString(),
            row.station ? QString::number(*row.station) : QString(),
            QString::number(row.baud),
            row.profile,
            row.result,
            row.failed};
}

QString CommissionHtml(const QString& port, const std::vector<CommissionRow>& rows)
{
    const QString title = QCoreApplication::translate("commission", "VX16-T 调试报告");
    int ok = 0;
    // Whatever is not exactly "ok" counts as failed, collisions included: five rows with three
    // "ok" are reported as 3 and 2.
    for (const CommissionRow& row : rows)
        ok += row.result == QLatin1String("ok") ? 1 : 0;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1"
                                  "</title></head><body>\n<h1>%1</h1>\n<p>%2</p>\n<p>%3</p>\n")
                       .arg(title.toHtmlEscaped(), port.toHtmlEscaped(),
                            QCoreApplication::translate("commission", "%1 个模块成功, %2 个失败。")
                                .arg(ok)
                                .arg(int(rows.size()) - ok)
                                .toHtmlEscaped());
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr>");
    // The macro only marks the literals for the translation tools; the lookup in the running
    // language happens in the loop body.
    for (const char* head :
         {QT_TRANSLATE_NOOP("commission", "时间"), QT_TRANSLATE_NOOP("commission", "随机 ID"),
          QT_TRANSLATE_NOOP("commission", "站地址"), QT_TRANSLATE_NOOP("commission", "波特率"),
          QT_TRANSLATE_NOOP("commission", "配置文件"), QT_TRANSLATE_NOOP("commission", "结果"),
          QT_TRANSLATE_NOOP("commission", "失败原因")})
        html += QStringLiteral("<th>%1</th>")
                    .arg(QCoreApplication::translate("commission", head).toHtmlEscaped());
    html += QStringLiteral("</tr>\n");
    for (const CommissionRow& row : rows) {
        QStringList cells = CommissionLogFields(row);
        // Relies on the time being the first field: the log keeps the ISO form, the report shows a
        // plainer one.
        cells[0] = row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        html += QStringLiteral("<tr>");
        for (const QString& cell : cells)
            html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

} // namespace vx16t::profile
