#pragma once
// The commissioning of a line, shared by vx16t-cli commission and the window's
// "工具 → 调试向导...": new modules are connected one at a time at the factory settings; each is
// waited for, gets the profile with the next free station (stations already answering are
// skipped), is read back and becomes a row of the log. Two modules answering at the factory
// station at once are a collision: nothing is written. A module that failed is asked to be taken
// off before the next one is asked for. The stations the run would give are searched once up
// front at the profile's line settings (one short bus search); a station is asked once more
// just before it is written, as a module may have been plugged in since.

#include "profile/CommissionReport.h"
#include "profile/profile.h"

#include <QFile>
#include <chrono>
#include <functional>

namespace vx16t::profile {

struct CommissionPlan {
    Address factory;     // where a new module answers
    Settings wanted;     // the profile; its station is replaced by the one each module gets
    QString profileName; // as the log names it
    int firstStation = 1;
    int count = 1;
    std::chrono::milliseconds lookInterval{300}; // between two looks for a module
};

// What the run tells its caller as it goes, and asks of it. Every member may be left empty.
struct CommissionEvents {
    std::function<void(const QString& line)> say; // a line for the technician
    // A module asked for: the 1-based module and the count.
    std::function<void(int module, int count)> asked;
    std::function<void(const CommissionRow& row)> recorded;
    std::function<bool()> cancelled; // asked at every look; a module being written is finished
    std::function<QString(const Address& address)> where; // "站 5, COM1 (...)"
    std::function<QString()> lastFault;                   // of the link, in the tool's words
};

struct CommissionOutcome {
    enum class End { Done, Cancelled, LineLost, NoStationLeft };
    End end = End::Done;
    // What the search up front found answering, and how long it took.
    std::vector<int> answering;
    std::chrono::milliseconds searchTook{0};
    std::vector<CommissionRow> rows;
    int done = 0;
    int failures = 0;
};

// The link must be open; it is moved between the factory address and the candidates'.
CommissionOutcome Commission(ModuleLink& link, const CommissionPlan& plan,
                             const CommissionEvents& events);

// The summary line: "调试完成: 3 个模块成功, 2 个失败。"
QString CommissionSummary(const CommissionOutcome& outcome);

// The commissioning log, appended to so that one line's log can span several runs; the header
// is written when the file is new or empty.
class CommissionLog {
public:
    // Empty when open, else why not (a device, a FIFO or a folder is refused as every file the
    // tool writes).
    QString open(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    void close() { m_file.close(); }
    // Empty when written, else why not.
    QString append(const CommissionRow& row);

private:
    QString write(const QStringList& fields);

    QFile m_file;
};

} // namespace vx16t::profile
