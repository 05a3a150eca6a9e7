#pragma once
// "文件 → 保存模块报告...": reads everything the module at the window's port and target station
// holds, one read after another through the window's line queue (a press is served between two
// of them), with progress and a way to cancel; then asks for a file and writes the report as
// HTML or PDF. A closed port sends nothing; a port lost or taken mid-way ends the reading with
// the reason, and no report is written.

#include "ModuleReport.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>
#include <functional>

namespace vx16t {

class frmMain;

class frmMainReport : public QObject {
    Q_OBJECT
public:
    // How a reading ended.
    enum class End : std::uint8_t {
        Saved,       // every read made and the report written (some reads may have failed)
        NotSaved,    // every read made, but no file chosen or the file could not be written
        Cancelled,   // the technician cancelled the reading
        PortClosed,  // the port closed or was lost before the last read
        WriteFailed, // a request could not be written to the port
        PortTaken,   // the port scan took the port
        NotStarted,  // port closed or target station unreadable: told, nothing sent
    };
    Q_ENUM(End)

    // Asks where to save: the path (empty: the technician declined) and the filter chosen.
    using FileChooser =
        std::function<QString(QWidget* parent, const QString& suggested, QString* selectedFilter)>;

    static const QString kHtmlFilter; // "HTML 文件 (*.html *.htm)"
    static const QString kPdfFilter;  // "PDF 文件 (*.pdf)"

    explicit frmMainReport(frmMain& window);

    // Starts a reading; a second call while one runs only brings its progress forward.
    void start();
    void cancel();
    bool running() const { return m_client != nullptr; }

    // The file dialog by default; tests choose the file themselves.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // What the last reading brought back, and where its report went.
    const report::Registers& registers() const { return m_registers; }
    const QString& savedPath() const { return m_savedPath; }
    QProgressDialog* progress() const { return m_progress; }

    // The file a chosen path and filter stand for: a path ending in .pdf, .html or .htm keeps its
    // type; any other path gets the suffix of the filter chosen.
    struct Target {
        QString path;
        bool pdf = false;
    };
    static Target TargetOf(const QString& path, const QString& selectedFilter);

signals:
    void ended(vx16t::frmMainReport::End end);

private:
    void submitNext();
    void stop(End end);
    void conclude(End end);
    QString save();

    frmMain& m_window;
    FileChooser m_chooser;
    QPointer<QProgressDialog> m_progress;
    // Ties the reading's requests to it: deleting it drops the one waiting in the line queue.
    QObject* m_client = nullptr;
    std::uint8_t m_station = 0;
    std::size_t m_next = 0;
    report::Header m_header;
    report::Registers m_registers;
    QString m_savedPath;
};

} // namespace vx16t
