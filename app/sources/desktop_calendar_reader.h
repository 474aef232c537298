#pragma once

#include "app/sources/akonadi_calendar_reader.h"
#include "app/sources/calendar_reader.h"
#include "app/sources/feed_calendar_reader.h"

#include <memory>

class CalendarFileReader;
class Clock;
class EdsCalendarReader;
class Settings;

// The user's calendars on this desktop: the Evolution data server's where it runs, the local
// store's iCalendar files, the calendars subscribed to by address (feeds), and KDE's Akonadi where
// it runs. With the data server reachable, Evolution's own calendar files are left to it (read
// twice they would give every meeting twice) and the other roots are read beside it; without it,
// the files alone, as if it did not exist. Lists and events are all of them merged: calendars by
// name, meetings by start, one per id.
class DesktopCalendarReader final : public CalendarReader {
    Q_OBJECT
public:
    // Without `feeds`, no calendars by address are read.
    DesktopCalendarReader(std::unique_ptr<EdsCalendarReader> server,
                          std::unique_ptr<CalendarFileReader> files,
                          std::unique_ptr<FeedCalendarReader> feeds = nullptr,
                          std::unique_ptr<AkonadiCalendarReader> kde = nullptr,
                          QObject* parent = nullptr);
    ~DesktopCalendarReader() override;
    // Every reader over the same settings and clock, which must outlive the reader; the feeds
    // fetched as `fetching` says.
    static std::unique_ptr<DesktopCalendarReader>
    make(const Settings& settings, const Clock& clock,
         FeedCalendarReader::Fetching fetching = FeedCalendarReader::Fetching::automatic);

    [[nodiscard]] bool hasFullAccess() const override;
    // With the data server reachable there is nothing to open. A data server that is installed
    // but does not answer is a failed request; without one, the local store's request.
    [[nodiscard]] Result<bool, CalendarAccessError> requestAccess() override;
    [[nodiscard]] QList<CalendarOption> calendars() const override;
    // The data server, while it answers, then the folders of the local store.
    [[nodiscard]] QStringList places() const override;
    [[nodiscard]] QList<Meeting> events(double now) const override;
    QCoro::Task<CalendarRead> read(double now) override;
    // Into the data server's default calendar while it is reachable (unless it has no calendar
    // that takes events); else into Akonadi's when it has a writable calendar and the local store
    // none; else into the local store.
    QCoro::Task<Result<QString, CalendarWriteError>>
    createEvent(const NewCalendarEvent& event) override;
    void refetch() override;

    // The calendars by address, for the screens that list and edit them; absent without feeds.
    [[nodiscard]] FeedCalendarReader* feeds() const { return m_feeds.get(); }

private:
    QCoro::Task<CalendarRead> readServerFilesAndFeeds(double now);
    QCoro::Task<CalendarRead> addFeeds(CalendarRead read, double now);
    // Tells the local store whether Evolution's files are the data server's to read.
    void share(bool serverReachable);

    std::unique_ptr<EdsCalendarReader> m_server;
    std::unique_ptr<CalendarFileReader> m_files;
    std::unique_ptr<FeedCalendarReader> m_feeds;
    std::unique_ptr<AkonadiCalendarReader> m_kde;
};
