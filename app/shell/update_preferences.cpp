/*
 * Keeps the updater's two switches and its last refresh time in a QSettings store. Reads turn
 * missing or unreadable values into a default or an absent result, and writes go through store,
 * which syncs before returning.
 */
#include "app/shell/update_preferences.h"

#include <QVariant>

namespace {

const QString kAutomaticallyChecks = QStringLiteral("updates/automaticallyChecks");
const QString kAutomaticallyDownloads = QStringLiteral("updates/automaticallyDownloads");
const QString kLastRefresh = QStringLiteral("updates/lastRefresh");

} // namespace

UpdatePreferences::UpdatePreferences()
    : m_store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Hourward"),
              QStringLiteral("Hourward")) {}

UpdatePreferences::UpdatePreferences(const QString& file)
    : m_store(file, QSettings::NativeFormat) {}

bool UpdatePreferences::automaticallyChecks() const {
    return flag(kAutomaticallyChecks, true);
}

void UpdatePreferences::setAutomaticallyChecks(bool checks) {
    store(kAutomaticallyChecks, checks);
}

bool UpdatePreferences::automaticallyDownloads() const {
    return flag(kAutomaticallyDownloads, false);
}

void UpdatePreferences::setAutomaticallyDownloads(bool downloads) {
    store(kAutomaticallyDownloads, downloads);
}

std::optional<double> UpdatePreferences::lastRefresh() const {
    bool ok = false;
    // A missing key yields an invalid QVariant, whose conversion fails and leaves ok false. A
    // stored 0 converts, so it comes back as a time and not as absent.
    const double when = m_store.value(kLastRefresh).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return when;
}

void UpdatePreferences::setLastRefresh(double when) {
    store(kLastRefresh, when);
}

// The file is text: a flag comes back as "true"/"false" and anything else reads as the default.
bool UpdatePreferences::flag(const QString& key, bool fallback) const {
    // Comparing text covers a bool set in this run as well as one read from the file. "1" or
    // "TRUE" matches neither word and gives the fallback.
    const QString text = m_store.value(key).toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

void UpdatePreferences::store(const QString& key, const QVariant& value) {
    m_store.setValue(key, value);
    // Written at once: a relaunch replaces the process without running destructors.
    m_store.sync();
}
