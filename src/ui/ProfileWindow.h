#pragma once
// "文件 → 保存为配置文件..." and "文件 → 应用配置文件...": a window of its own that has the line to
// itself (the main window's port is closed first, as for the bus search). Saving reads the module
// and writes the profile; applying reads the module and shows every difference before anything
// is written, writes on "写入", then shows the read-back and where the module now answers. The
// line work runs on a thread of its own; the window cannot be closed while a write is under way.

#include "profile/profile.h"
#include "ui/LinkRunner.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vx16t {

class ProfileWindow : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Save, Apply };
    // The module to work on: the device, where it answers, and how to name it.
    struct Target {
        QString device;
        profile::Address address;
        QString label; // "COM1 (/dev/ttyUSB0)"
    };

    // Save: reads the module into `path`. Apply: `wanted` is the profile read from `path`.
    ProfileWindow(Mode mode, Target target, QString path, profile::Settings wanted,
                  QWidget* parent);
    ~ProfileWindow() override;

    // Starts the first read (called once shown).
    void start();
    bool busy() const { return m_runner.busy(); }
    QString text() const;
    QPushButton* writeButton() const { return m_write; }
    // "站 5, COM1 (/dev/ttyUSB0) 19200 8E1": the address on the target's port.
    static QString where(const Target& target, const profile::Address& address);

signals:
    // The module now answers at this address: its station and line codes (after an apply).
    void moved(const vx16t::profile::Address& at);
    // The window has nothing more to do (a read, a save or an apply ended).
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void run(std::function<void(profile::ModuleLink&, QString& fault)> work,
             std::function<void(const QString& fault)> then);
    void onRead(profile::LinkStatus status, const profile::Settings& held, const QString& fault);
    void onApplied(const profile::ApplyResult& result, const QString& fault);
    void addLine(const QString& line);

    Mode m_mode;
    Target m_target;
    QString m_path;
    profile::Settings m_wanted;
    QLabel* m_status = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_write = nullptr;
    QPushButton* m_close = nullptr;
    LinkRunner m_runner; // last: it waits for its thread before the rest goes
};

} // namespace vx16t
