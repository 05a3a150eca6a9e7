#pragma once
// The port panel's list of ports (ComboPort) as the system has them. Each item's text stays
// "COMn" (what the closed list shows, what the open button and the scan read); the dropped-down
// list shows each port whole (device, adapter, VID:PID, state) and is wide enough for it, and the
// tooltip shows the device. While the window runs the list follows the system: it is made again
// when it is dropped down and soon after a watcher notices a change, keeping the selected port
// (by its adapter) while it exists. The choice is remembered by adapter too (ComPortById beside
// ComPort), so the next start selects the same adapter under whatever device it came back.

#include "serial/portlist.h"

#include <QObject>
#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QSettings;

namespace vx16t {

class cComm;
class PortWatcher;

class PortListBox : public QObject {
    Q_OBJECT
public:
    using Lister = std::function<QList<PortEntry>()>;

    // Item roles: the whole entry's text (shown when dropped down) and the adapter's identity.
    static constexpr int kEntryTextRole = Qt::UserRole + 1;
    static constexpr int kIdentityRole = Qt::UserRole + 2;

    // Takes over the items of `combo` (and becomes its child). `lister` makes the list (empty: the
    // list is set from outside only); `mayChange` says whether it may change now (not while the
    // port is open or a scan runs: the selection then belongs to them).
    PortListBox(QComboBox* combo, Lister lister, std::function<bool()> mayChange);

    // Makes the list now, regardless of mayChange; the ports listed.
    const QList<PortEntry>& refresh();
    // Replaces the items, keeping the port selected (or the one wanted) when it is still there.
    void setEntries(const QList<PortEntry>& entries);
    const QList<PortEntry>& entries() const { return m_entries; }

    // Follows the watcher's changes (it becomes a child of this box).
    void follow(PortWatcher* watcher);

    // The load step: the adapter saved in `settings` when it is listed, else the saved index
    // (absent reads as 0; a value the tool never writes, or one beyond the list, selects none).
    void restore(const QSettings& settings);
    // The open button's step: remembers the selected adapter beside the index (empty: none).
    void save(QSettings& settings) const;

signals:
    // The list was made again (by a drop-down, a change, or refresh()).
    void refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onChange();
    void select(int index);
    int indexOf(const QString& identity) const;
    void fitPopup();

    QComboBox* m_combo;
    Lister m_lister;
    std::function<bool()> m_mayChange;
    QList<PortEntry> m_entries;
    QString m_wanted;       // identity of the port chosen last; kept while it is gone
    bool m_stale = false;   // a change came while the list might not change
    bool m_filling = false; // the items are being replaced: index changes are not choices
};

// The window's port list, made now: from `sources` with a watcher when given; otherwise the ports
// that the serial library opens, probed once through `comm` (a library with no devices behind it,
// as the tests' fake), each shown with the device the map gives it.
PortListBox* AttachPortList(QComboBox* combo, const std::optional<PortListSources>& sources,
                            cComm& comm, const PortMap& map, std::function<bool()> mayChange);

} // namespace vx16t
