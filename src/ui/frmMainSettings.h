#pragma once
// What the main window keeps in the tool's settings file (serial/settingsfile.h): the port
// panel's port, with the adapter behind it, and its rate, saved at each open and chosen again at
// the start; and the view choices of the menu bar. A file that cannot be read is told once and
// then left as it is: writing would replace whatever the technician keeps there ([Ports] as
// well) by the little that could be read.

#include "ui/notice.h"

#include <QCoreApplication>

class QComboBox;
class QSettings;

namespace vx16t {

class PortListBox;

class frmMainSettings {
    Q_DECLARE_TR_FUNCTIONS(vx16t::frmMainSettings)
public:
    // `tell`: how the window shows a message box.
    explicit frmMainSettings(NoticeHook tell);

    // The start: looks whether the file can be read, and tells when it cannot.
    void probe();
    // The start: the port entry saved last, by its adapter where one is known (`ports` null: the
    // list is empty), and the rate entry. An index that the tool never writes (no number,
    // negative, beyond the list) falls back to the first rate, as an absent one does.
    void restorePortPanel(PortListBox* ports, QComboBox& rates) const;
    // The open button's step: the port entry with its adapter and the rate entry. Nothing is
    // written once the file was found unreadable (told here when that is found only now).
    void savePortPanel(const PortListBox& ports, int portIndex, int rateIndex);

    // False once the file was found unreadable: the user has been told, and nothing of ours is
    // written over it.
    bool writable() const { return !m_unreadable; }
    // A view choice of the menu bar ([View]); off when never saved.
    bool viewChoice(const char* key) const;
    // Keeps a view choice for the next start, while the file is writable.
    void rememberViewChoice(const char* key, bool on) const;

private:
    // True when the file can be read; tells the first time it cannot.
    bool readable(const QSettings& settings);

    NoticeHook m_tell;
    bool m_unreadable = false; // told once; the file is then never written
};

} // namespace vx16t
