#pragma once

#include "app/sources/calendar_reader.h"
#include "app/sources/feed_list_store.h"
#include "calendar/feeds/calendar_feeds.h"
#include "calendar/feeds/feed_reading.h"

#include <QHash>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class Settings;

// The calendars the user subscribed to by address, as a calendar source of this desktop: the
// feeds of the keyring's list, fetched at start, every five minutes, when asked to (`refetch`:
// "Refresh calendars", waking from sleep) and never at the 30-second refresh, which reads the
// copies already parsed. A copy is parsed on a worker thread once it changes (and once a day, as
// the reading window moves). Read only: new events go elsewhere.
class FeedCalendarReader final : public CalendarReader {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes fetchInterval{5};

    // Whether the reader fetches by itself, or only reads the copies (a look from the command
    // line) and fetches only what `add` checks.
    enum class Fetching { automatic, onlyWhenAdding };

    // `settings` and `clock` must outlive the reader. The copies are kept in `cacheFolder`.
    FeedCalendarReader(const Settings& settings, const Clock& clock,
                       std::unique_ptr<FeedListStore> list, const QString& cacheFolder,
                       Fetching fetching = Fetching::automatic, QObject* parent = nullptr);
    ~FeedCalendarReader() override;

    // The feeds' folder in the user's cache folder.
    [[nodiscard]] static QString defaultCacheFolder();

    // Some feed is subscribed to.
    [[nodiscard]] bool hasFullAccess() const override;
    [[nodiscard]] Result<bool, CalendarAccessError> requestAccess() override;
    [[nodiscard]] QList<CalendarOption> calendars() const override;
    [[nodiscard]] QList<Meeting> events(double now) const override;
    QCoro::Task<CalendarRead> read(double now) override;
    // Feeds are never written to.
    QCoro::Task<Result<QString, CalendarWriteError>>
    createEvent(const NewCalendarEvent& event) override;
    void refetch() override;

    // What the settings screen and the command line show of each feed, in list order.
    struct FeedView {
        FeedState state;
        // Upcoming meetings of the last good copy; absent until it was parsed.
        std::optional<int> meetings;
        std::optional<int> events;
    };
    [[nodiscard]] QList<FeedView> feedViews() const;
    [[nodiscard]] const QList<FeedSubscription>& subscriptions() const { return m_feeds.feeds(); }
    // The list was read from the keyring at least once (before that nothing may be saved).
    [[nodiscard]] bool listKnown() const { return m_listKnown; }

    // Why adding failed, when it did not come down to a fetch.
    enum class AddRefusal { badAddress, duplicateName, listUnknown, notSaved };
    struct AddOutcome {
        std::optional<AddRefusal> refusal;
        std::optional<FeedFailure> failure;
        [[nodiscard]] bool added() const { return !refusal && !failure; }
    };
    // Checks the address with a first fetch, then saves the list with it.
    QCoro::Task<AddOutcome> add(QString name, QString address);
    QCoro::Task<bool> rename(QString name, QString newName);
    QCoro::Task<bool> remove(QString name);
    void refetch(const QString& name);

    // Reads the list from the keyring again now.
    QCoro::Task<> reloadList();
    // Once the list was asked for and every copy on disk parsed: for a one-time look.
    QCoro::Task<> ready();

Q_SIGNALS:
    // The list or the state of a feed changed.
    void feedsChanged();
    // The keyring answered a question for the list (whatever it said).
    void listAnswered();

private:
    struct Parsed;
    // What a worker needs to read one copy.
    struct ParseJob {
        QString path;
        double from = 0;
        double until = 0;
        QStringList addresses;
    };
    // Every five minutes.
    QCoro::Task<> fetchDue();
    void adopt(QList<FeedSubscription> feeds);
    // Reads the feed's copy on a worker thread, once at a time per feed.
    QCoro::Task<> parse(FeedSubscription feed);
    static FeedReading::Read readCopy(const ParseJob& job);
    void fetched(const QString& calendarId, bool changed);
    QCoro::Task<bool> save(QList<FeedSubscription> feeds);
    [[nodiscard]] QStringList excluded() const;

    const Settings& m_settings;
    const Clock& m_clock;
    std::unique_ptr<FeedListStore> m_list;
    CalendarFeeds m_feeds;
    QTimer m_fetchTimer;
    QTimer m_listRetry;
    Fetching m_fetching;
    bool m_listKnown = false;
    bool m_listReading = false;
    double m_listReadAt = -1e18;
    // By calendar id.
    QHash<QString, std::shared_ptr<Parsed>> m_parsed;
};
