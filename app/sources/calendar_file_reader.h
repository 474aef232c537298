#pragma once

#include "app/sources/calendar_discovery.h"
#include "app/sources/calendar_reader.h"

#include <QFileSystemWatcher>
#include <QTimer>

class Clock;
class Settings;

// The local calendar store: iCalendar files under the roots of the "calendarRoots" setting (or the
// standard places) and Hourward's own calendar folder, read afresh at every call. Full access
// means at least one root can be read. Changes to the folders or files are reported through
// `storeChanged`, once per burst (a sync tool rewrites many files at once).
class CalendarFileReader final : public CalendarReader {
    Q_OBJECT
public:
    // `settings` and `clock` must outlive the reader.
    CalendarFileReader(const Settings& settings, const Clock& clock, QObject* parent = nullptr);

    [[nodiscard]] bool hasFullAccess() const override;
    bool requestAccess() override;
    [[nodiscard]] QList<CalendarOption> calendars() const override;
    [[nodiscard]] QList<Meeting> events(double now) const override;
    // Into the first writable folder calendar not excluded by the user; when there is none, into
    // Hourward's own calendar "personal" (named "Hourward"), made for the purpose.
    [[nodiscard]] Result<QString, CalendarWriteError>
    createEvent(const NewCalendarEvent& event) override;

private:
    QStringList roots() const;
    // Scans the store and points the watcher at what the scan found.
    CalendarDiscovery::Scan scan() const;
    void watch(const CalendarDiscovery::Scan& scan) const;
    void changed();

    const Settings& m_settings;
    const Clock& m_clock;
    mutable QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
