#pragma once
// The commissioning of a line: one row per module connected (time, random identifier, station,
// rate, profile, result, what failed), as the CSV log's rows and as the HTML report of the whole
// line.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vx16t::profile {

struct CommissionRow {
    QDateTime time;
    std::optional<int> id;
    std::optional<int> station; // the station it got; none when it got none
    int baud = 0;
    QString profile; // the profile's file name
    QString result;  // "ok", "collision", "not-held", "failed"
    QString failed;  // what failed, in the tool's words
};

// The log's header and a row's fields.
QStringList CommissionLogHeader();
QStringList CommissionLogFields(const CommissionRow& row);

// The report of the whole line: where, when, and every row.
QString CommissionHtml(const QString& port, const std::vector<CommissionRow>& rows);

} // namespace vx16t::profile
