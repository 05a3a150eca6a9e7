#include "ui/frmMainSettings.h"

#include "serial/settingsfile.h"
#include "ui/portlistbox.h"

#include <QComboBox>
#include <QSettings>
#include <optional>
#include <utility>

namespace vx16t {

namespace {

QString configKey(const char* key)
{
    return settings::Key(settings::kConfigSection, key);
}

QString viewKey(const char* key)
{
    return settings::Key(settings::kViewSection, key);
}

// A stored index as a number; an absent key reads as 0, text that is no whole number as nothing.
std::optional<int> storedIndex(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const int value = settings.value(key, QStringLiteral("0")).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

frmMainSettings::frmMainSettings(NoticeHook tell) : m_tell(std::move(tell)) {}

bool frmMainSettings::readable(const QSettings& settings)
{
    if (m_unreadable)
        return false;
    if (settings::Readable(settings))
        return true;
    m_unreadable = true;
    m_tell({tr("设置文件无法读取: %1").arg(settings.fileName()) + QStringLiteral("\r\n") +
                tr("本次不保存串口设置，请检查或删除该文件。"),
            tr("警告"), QMessageBox::Warning});
    return false;
}

void frmMainSettings::probe()
{
    // The settings belong to the program by its executable's base name (main sets it), so a copy
    // under another name keeps its own.
    readable(settings::OpenOwn());
}

void frmMainSettings::restorePortPanel(PortListBox* ports, QComboBox& rates) const
{
    const QSettings settings = settings::OpenOwn();
    if (ports)
        ports->restore(settings);
    const std::optional<int> rate = storedIndex(settings, configKey(settings::kBaudrateKey));
    rates.setCurrentIndex(rate && *rate >= 0 && *rate < rates.count() ? *rate : 0);
}

void frmMainSettings::savePortPanel(const PortListBox& ports, int portIndex, int rateIndex)
{
    QSettings settings = settings::OpenOwn();
    if (!readable(settings))
        return;
    settings.setValue(configKey(settings::kComPortKey), QString::number(portIndex));
    settings.setValue(configKey(settings::kBaudrateKey), QString::number(rateIndex));
    ports.save(settings); // the adapter beside its index
}

bool frmMainSettings::viewChoice(const char* key) const
{
    return settings::OpenOwn().value(viewKey(key), false).toBool();
}

void frmMainSettings::rememberViewChoice(const char* key, bool on) const
{
    if (m_unreadable)
        return; // the file could not be read: it is not overwritten with our few keys
    QSettings settings = settings::OpenOwn();
    settings.setValue(viewKey(key), on);
}

} // namespace vx16t
