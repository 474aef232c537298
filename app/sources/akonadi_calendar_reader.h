#pragma once

#include "app/sources/akonadi_helper.h"
#include "app/sources/akonadi_snapshot.h"
#include "app/sources/calendar_reader.h"

#include <optional>

class Settings;

// KDE's calendars (Google, Microsoft 365, Nextcloud, CalDAV, local files: whatever Akonadi holds)
// through the KDE calendars helper, which Hourward starts while Akonadi runs. The helper prints a
// snapshot at start and after every change; the questions are answered from the last one, so
// nothing here waits, except a first read that gives the helper a moment for its first
// snapshot. While the helper is down or Akonadi is gone, the last good snapshot stands, and its
// calendars are named unreadable; so does a calendar's part of it when Akonadi does not give
// that calendar's events.
class AkonadiCalendarReader final : public CalendarReader {
    Q_OBJECT
public:
    // `settings` must outlive the reader. `program` is the helper (by default the one installed
    // beside Hourward), `service` the bus name that means Akonadi runs.
    explicit AkonadiCalendarReader(
        const Settings& settings, QString program = defaultProgram(),
        QString service = QStringLiteral("org.freedesktop.Akonadi.Control"),
        QObject* parent = nullptr);
    ~AkonadiCalendarReader() override;

    [[nodiscard]] bool hasFullAccess() const override;
    // Akonadi opens nothing on request: access is its having answered.
    [[nodiscard]] Result<bool, CalendarAccessError> requestAccess() override;
    [[nodiscard]] QList<CalendarOption> calendars() const override;
    [[nodiscard]] QList<Meeting> events(double now) const override;
    QCoro::Task<CalendarRead> read(double now) override;
    // Through the helper's one write, into the first writable Akonadi calendar.
    QCoro::Task<Result<QString, CalendarWriteError>>
    createEvent(const NewCalendarEvent& event) override;

    // Whether the last snapshot has a calendar that takes new events.
    [[nodiscard]] bool hasWritableCalendar() const;
    // How long the first read waits for the helper's first snapshot.
    static constexpr int firstWaitMilliseconds = 10000;
    // The running helper's process id, 0 when none runs.
    [[nodiscard]] qint64 helperProcessId() const { return m_helper.processId(); }
    static QString defaultProgram();
    static const QString sourceName;

Q_SIGNALS:
    // A snapshot arrived (changed or not); for the tests and the first read.
    void snapshotTaken();

private:
    void take(const AkonadiSnapshot& fresh);

    const Settings& m_settings;
    QString m_program;
    std::optional<AkonadiSnapshot> m_last;
    // The helper's snapshot is the current state of Akonadi (false while it is down).
    bool m_current = false;
    AkonadiHelper m_helper;
};
