#pragma once

#include <QSettings>
#include <QString>

#include <optional>

// The package updater's own preferences, in the user's settings under "updates/": whether it
// checks and installs on its own, and when it last refreshed the package lists.
class UpdatePreferences {
public:
    // The user's settings.
    UpdatePreferences();
    // Kept in the given file, for tests.
    explicit UpdatePreferences(const QString& file);

    UpdatePreferences(const UpdatePreferences&) = delete;
    UpdatePreferences& operator=(const UpdatePreferences&) = delete;

    // On unless switched off.
    [[nodiscard]] bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool checks);
    // Off unless switched on: installing a system package may need an administrator's approval,
    // which must never be asked for out of nowhere.
    [[nodiscard]] bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool downloads);

    // Seconds since 1970 of the last successful refresh of the package lists.
    [[nodiscard]] std::optional<double> lastRefresh() const;
    void setLastRefresh(double when);

private:
    [[nodiscard]] bool flag(const QString& key, bool fallback) const;
    void store(const QString& key, const QVariant& value);

    mutable QSettings m_store;
};
