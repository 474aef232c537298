#pragma once

#include "app/sources/calendar_reader.h"
#include "app/sources/eds_session.h"

#include <QFutureWatcher>
#include <QTimer>

#include <chrono>

class Clock;
class Settings;

// The calendars of the Evolution data server (GNOME Online Accounts, CalDAV, Evolution): every
// enabled calendar source of the registry, ids being source uids. Access is the registry being
// reachable. All work with the server happens on the session's own thread; `read` and
// `createEvent` resume the caller once it answers, and the plain questions (`hasFullAccess`,
// `calendars`, `events`) are answered from the last read, so nothing here ever waits for the
// server. Changes seen by the calendars' views or the registry are reported through
// `storeChanged`, once per burst.
class EdsCalendarReader final : public CalendarReader {
    Q_OBJECT
public:
    // `settings` and `clock` must outlive the reader.
    EdsCalendarReader(const Settings& settings, const Clock& clock, QObject* parent = nullptr);
    ~EdsCalendarReader() override;

    [[nodiscard]] bool hasFullAccess() const override;
    // Opens nothing: access is the registry. Fails when the last read found a data server that
    // does not answer.
    [[nodiscard]] Result<bool, CalendarAccessError> requestAccess() override;
    [[nodiscard]] QList<CalendarOption> calendars() const override;
    [[nodiscard]] QList<Meeting> events(double now) const override;
    QCoro::Task<CalendarRead> read(double now) override;
    // Into the registry's default calendar for events.
    QCoro::Task<Result<QString, CalendarWriteError>>
    createEvent(const NewCalendarEvent& event) override;

    // Whether the last read found the data server on the session bus at all.
    [[nodiscard]] bool installed() const { return m_last.installed; }
    // Whether a read has had the data server's answer yet.
    [[nodiscard]] bool looked() const { return m_looked; }

    // How long `read` waits for the data server. Past it the read answers with the meetings of
    // the last answer and names the source late; the answer that comes later is kept for the next
    // read, which does not ask again meanwhile.
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }
    static constexpr std::chrono::milliseconds defaultDeadline{10000};
    // The source's name in notices.
    static const QString sourceName;

private:
    void take(const EdsSession::Look& seen);

    const Settings& m_settings;
    const Clock& m_clock;
    EdsSession::Look m_last;
    bool m_looked = false;
    std::chrono::milliseconds m_deadline = defaultDeadline;
    // The last look asked for, and whether its answer is still to be taken.
    QFutureWatcher<EdsSession::Look> m_looking;
    bool m_waiting = false;
    QTimer m_settle;
    // Last, so that its thread has stopped before anything it reports to is gone.
    EdsSession m_session;
};
