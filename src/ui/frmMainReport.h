#pragma once
// "文件 → 保存模块报告...": asks for the file first (a file that cannot be written is told before
// anything is sent), then reads everything the module at the window's port and target station
// holds, one read after another through the window's line queue, with progress and a way to
// cancel; the progress keeps the main window's fields from taking input meanwhile (a press made
// before still queues between two reads). The report is written as HTML or PDF and the
// confirmation offers to open it. A closed port sends nothing; a port lost or taken mid-way ends
// the reading with the reason in one message, and no report is written.

#include "record/savedialog.h"
#include "report/ModuleReport.h"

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
        NotSaved,    // no file chosen, or the file could not be written
        Cancelled,   // the technician cancelled the reading
        PortClosed,  // the port closed or was lost before the last read
        WriteFailed, // a request could not be written to the port
        PortTaken,   // the port scan took the port
        NotStarted,  // port closed or target station unreadable: told, nothing sent
    };
    Q_ENUM(End)

    // Asks where to save: the path (empty: the technician declined) and the filter chosen.
    using FileChooser = std::function<QString(QWidget* parent, const SaveQuestion& question,
                                              QString* selectedFilter)>;

    // The file dialog's filters, in the running language: "HTML 文件 (*.html *.htm)", "PDF 文件
    // (*.pdf)".
    static QString HtmlFilter();
    static QString PdfFilter();

    explicit frmMainReport(frmMain& window);

    // Starts a reading; a second call while one runs only brings its progress forward.
    void start();
    void cancel();
    bool running() const { return m_client != nullptr; }

    // The tool's save dialog (AskSavePath) by default; tests choose the file themselves.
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
    // Whether the line queue's port is open: a report needs it at its start and after the dialog.
    bool portOpen() const;
    void submitNext();
    void stop(End end);
    void conclude(End end);
    QString save();
    void confirm();
    QString lostProgress() const;

    frmMain& m_window;
    FileChooser m_chooser;
    QPointer<QProgressDialog> m_progress;
    // Ties the reading's requests to it: deleting it drops the one waiting in the line queue.
    QObject* m_client = nullptr;
    std::uint8_t m_station = 0;
    std::size_t m_next = 0;
    report::Header m_header;
    report::Registers m_registers;
    Target m_target;
    QString m_savedPath;
};

} // namespace vx16t
