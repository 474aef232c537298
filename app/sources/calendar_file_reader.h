#pragma once

#include "app/sources/calendar_discovery.h"
#include "app/sources/calendar_reader.h"

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

class Clock;
class Settings;

// The local calendar store: iCalendar files under the roots of the "calendarRoots" setting (or the
// standard places) and Hourward's own calendar folder, scanned at every call; a file unchanged
// since the last read is not read again (see CalendarFileCache). Full access means at least one
// root can be read. `read` does the scanning and parsing on a worker thread. Files added, removed
// or replaced in its folders, and any change to a single-file calendar, are reported through
// `storeChanged`, once per burst (a sync tool rewrites many files at once).
class CalendarFileReader final : public CalendarReader {
    Q_OBJECT
public:
    // `settings` and `clock` must outlive the reader. `seam` is how files are stamped and when.
    CalendarFileReader(const Settings& settings, const Clock& clock, QObject* parent = nullptr,
                       const FileStampSeam& seam = {});

    [[nodiscard]] bool hasFullAccess() const override;
    // Whether a calendar the user has not excluded takes new events (without one, a new event
    // would go into a calendar of Hourward's own).
    [[nodiscard]] bool hasWritableCalendar() const;
    // Fails when Hourward's own calendar folder is needed and cannot be made.
    [[nodiscard]] Result<bool, CalendarAccessError> requestAccess() override;
    [[nodiscard]] QList<CalendarOption> calendars() const override;
    // The roots read, then Hourward's own.
    [[nodiscard]] QStringList places() const override;
    [[nodiscard]] QList<Meeting> events(double now) const override;
    QCoro::Task<CalendarRead> read(double now) override;
    // Into the first writable folder calendar not excluded by the user; when there is none, into
    // Hourward's own calendar "personal" (named "Hourward"), made for the purpose.
    QCoro::Task<Result<QString, CalendarWriteError>>
    createEvent(const NewCalendarEvent& event) override;

    // Roots left out of every read from now on, though configured or standard: calendars another
    // reader already reads from their owner (Evolution's files, when its data server runs).
    void skipRoots(const QStringList& roots);

    // Files read and parsed since the reader was made.
    [[nodiscard]] int filesParsed() const;

    // How long `read` waits for the store (a network mount may hang). Past it the read answers
    // with the meetings of the last answer and names the source late; the answer that comes
    // later is kept for the next read, which does not start another meanwhile.
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }
    static constexpr std::chrono::milliseconds defaultDeadline{10000};
    // The source's name in notices.
    static const QString sourceName;

private:
    struct Store;
    // What one look at the store needs, taken from the settings on the reader's thread.
    struct Question {
        QStringList roots;
        QStringList excluded;
        QStringList addresses;
        double now = 0;
    };
    struct Look {
        CalendarRead answer;
        CalendarDiscovery::Scan scan;
    };
    void take(const Look& seen);

    QStringList roots() const;
    Question question(double now) const;
    // The whole read, on any thread; one at a time per store.
    static Look look(Store& store, const Question& question);
    // Scans the store and points the watcher at what the scan found.
    CalendarDiscovery::Scan scan() const;
    void watch(const CalendarDiscovery::Scan& scan) const;
    void changed();
    // A watcher event: whatever lies at or below `path` is read again, whatever its stamps say.
    void distrust(const QString& path);
    QCoro::Task<> rescanAndReport();
    // Writes the event as a new file; see createEvent.
    Result<QString, CalendarWriteError> write(const NewCalendarEvent& event);
    // The first writable calendar the user has not excluded.
    std::optional<CalendarCollection> writableCalendar() const;

    const Settings& m_settings;
    const Clock& m_clock;
    // Shared with the worker, which may outlive the reader.
    std::shared_ptr<Store> m_store;
    mutable QFileSystemWatcher m_watcher;
    // The paths last handed to the watcher; an unchanged scan needs no work on it.
    mutable QStringList m_watched;
    QStringList m_skipped;
    QTimer m_settle;
    std::chrono::milliseconds m_deadline = defaultDeadline;
    // The last read started, and whether its answer is still to be taken.
    QFutureWatcher<Look> m_reading;
    bool m_waiting = false;
    CalendarRead m_last;
};
