#include "ui/portlistbox.h"

#include "serial/cComm.h"
#include "serial/portname.h"
#include "serial/portwatcher.h"
#include "serial/settingsfile.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace vx16t {

namespace {

// Shows the whole entry in the dropped-down list; the item's own text stays "COMn".
class EntryTextDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString whole = index.data(PortListBox::kEntryTextRole).toString();
        if (!whole.isEmpty())
            option->text = whole;
    }
};

QString tooltipOf(const PortEntry& entry)
{
    if (entry.state == PortState::NoPermission)
        return entry.device + QLatin1Char('\n') +
               NoPermissionMessage({entry}, MessageStyle::Window);
    if (entry.state != PortState::Free)
        return entry.device + QLatin1Char('\n') + PortStateText(entry);
    return entry.device;
}

// A stored index as a number; an absent key reads as 0, text that is no whole number as nothing.
std::optional<int> storedIndex(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const int value = settings.value(key, QStringLiteral("0")).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

PortListBox::PortListBox(QComboBox* combo, Lister lister, std::function<bool()> mayChange)
    : QObject(combo), m_combo(combo), m_lister(std::move(lister)), m_mayChange(std::move(mayChange))
{
    m_combo->setItemDelegate(new EntryTextDelegate(m_combo));
    m_combo->installEventFilter(this);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling && index >= 0)
            m_wanted = m_combo->itemData(index, kIdentityRole).toString();
    });
}

const QList<PortEntry>& PortListBox::refresh()
{
    m_stale = false;
    if (m_lister)
        setEntries(m_lister());
    emit refreshed();
    return m_entries;
}

int PortListBox::indexOf(const QString& identity) const
{
    if (identity.isEmpty())
        return -1;
    for (int i = 0; i < m_combo->count(); ++i) {
        if (m_combo->itemData(i, kIdentityRole).toString() == identity)
            return i;
    }
    return -1;
}

void PortListBox::select(int index)
{
    m_combo->setCurrentIndex(index);
    if (index >= 0)
        m_wanted = m_combo->itemData(index, kIdentityRole).toString();
}

void PortListBox::setEntries(const QList<PortEntry>& entries)
{
    const int current = m_combo->currentIndex();
    const QString keep =
        current >= 0 ? m_combo->itemData(current, kIdentityRole).toString() : m_wanted;
    const bool wasEmpty = m_combo->count() == 0;

    m_filling = true;
    m_entries = entries;
    m_combo->clear();
    for (const PortEntry& entry : entries) {
        const int i = m_combo->count();
        m_combo->addItem(PortName(entry.number));
        m_combo->setItemData(i, PortEntryText(entry), kEntryTextRole);
        m_combo->setItemData(i, PortIdentity(entry), kIdentityRole);
        m_combo->setItemData(i, tooltipOf(entry), Qt::ToolTipRole);
    }
    // The port selected before, while it is there; the first port when the list had none (as at a
    // first start); otherwise none, so that nothing else is opened in its place.
    int index = indexOf(keep);
    if (index < 0 && wasEmpty && m_combo->count() > 0)
        index = 0;
    m_combo->setCurrentIndex(index);
    m_filling = false;
    if (index >= 0)
        m_wanted = m_combo->itemData(index, kIdentityRole).toString();
    fitPopup();
}

void PortListBox::fitPopup()
{
    // Wide enough for the longest entry, its margins and a scroll bar.
    const QFontMetrics metrics = m_combo->view()->fontMetrics();
    int widest = 0;
    for (int i = 0; i < m_combo->count(); ++i)
        widest = std::max(
            widest, metrics.horizontalAdvance(m_combo->itemData(i, kEntryTextRole).toString()));
    const QStyle* style = m_combo->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) +
                        2 * m_combo->view()->frameWidth() +
                        style->pixelMetric(QStyle::PM_ScrollBarExtent) +
                        metrics.averageCharWidth() * 2;
    m_combo->view()->setMinimumWidth(std::max(m_combo->width(), widest + margins));
}

void PortListBox::follow(PortWatcher* watcher)
{
    watcher->setParent(this);
    connect(watcher, &PortWatcher::changed, this, &PortListBox::onChange);
}

void PortListBox::onChange()
{
    if (m_mayChange && !m_mayChange()) {
        m_stale = true; // made again once the port is closed
        return;
    }
    refresh();
}

bool PortListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_combo) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                (!m_mayChange || m_mayChange()))
                refresh();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool dropsDown = key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space ||
                                   ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                                    key->modifiers().testFlag(Qt::AltModifier));
            if (dropsDown && (!m_mayChange || m_mayChange()))
                refresh();
            break;
        }
        case QEvent::EnabledChange:
            // After the port closed; later, so that whoever enabled the list still sees the port
            // that was open (the lost-port message names it).
            if (m_stale && m_combo->isEnabled())
                QTimer::singleShot(0, this, &PortListBox::onChange);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PortListBox::restore(const QSettings& settings)
{
    const QString byId =
        settings.value(settings::Key(settings::kConfigSection, settings::kComPortByIdKey))
            .toString();
    if (const int index = indexOf(byId); index >= 0) {
        select(index);
        return;
    }
    // The stored index is that of the entry opened last, so it selects that entry again (absent
    // reads as 0, the first entry). A value the tool never writes (no number, negative) or one
    // beyond today's shorter list selects nothing: the technician chooses.
    const std::optional<int> v =
        storedIndex(settings, settings::Key(settings::kConfigSection, settings::kComPortKey));
    m_combo->setCurrentIndex(v && *v >= 0 && *v < m_combo->count() ? *v : -1);
    // The saved adapter is selected when it comes while nothing else is.
    if (m_combo->currentIndex() < 0 && !byId.isEmpty())
        m_wanted = byId;
}

void PortListBox::save(QSettings& settings) const
{
    const int index = m_combo->currentIndex();
    if (m_combo->currentText().isEmpty() || index < 0)
        return;
    const qsizetype at = index;
    const QString byId = at < m_entries.size() ? m_entries[at].byId : QString();
    settings.setValue(settings::Key(settings::kConfigSection, settings::kComPortByIdKey), byId);
}

PortListBox* AttachPortList(QComboBox* combo, const std::optional<PortListSources>& sources,
                            cComm& comm, const PortMap& map, std::function<bool()> mayChange)
{
    PortListBox* box = nullptr;
    if (sources) {
        box = new PortListBox(
            combo, [sources = *sources] { return ListPorts(sources); }, std::move(mayChange));
        box->follow(new PortWatcher(*sources));
        box->refresh();
    } else {
        box = new PortListBox(combo, {}, std::move(mayChange));
        std::vector<std::int32_t> opened;
        const std::int32_t listed = comm.GetComPortList(opened); // before opened.size() is read
        const int count = std::clamp<int>(listed, 0, static_cast<int>(opened.size()));
        QList<PortEntry> entries;
        for (int i = 0; i < count; ++i) {
            PortEntry entry;
            entry.number = opened[static_cast<std::size_t>(i)];
            entry.device = map.device(entry.number);
            entries << entry;
        }
        box->setEntries(entries);
    }
    return box;
}

} // namespace vx16t
