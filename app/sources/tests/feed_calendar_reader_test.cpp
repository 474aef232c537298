/*
 * Runs FeedCalendarReader against a local HTTP server, with the time, the saved feed list and the
 * cache folder all held by the fixture. A test puts calendar bodies in m_bodies through feed(),
 * readerOf() writes the subscriptions into m_list and waits for the first fetches, and readNow()
 * then asks for the meetings at the clock's time. The server looks a body up at each request, so
 * changing or removing an entry decides what the next fetch gets. Bodies must be in place before
 * the reader that fetches them is made.
 */
#include "app/platform/settings.h"
#include "app/sources/feed_calendar_reader.h"
#include "core/clock.h"
#include "feed_samples.h"
#include "feed_test_server.h"
#include "testing/bounded_wait.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A list store whose answers the test sets, and which remembers what was saved.
class ScriptedList final : public FeedListStore {
public:
    // The answer is shared with the fixture: once the reader owns the store, the test can still
    // look at what was saved, and a second reader can begin from the same list.
    explicit ScriptedList(std::shared_ptr<SecretAnswer> stored) : m_stored(std::move(stored)) {}
    QCoro::Task<SecretAnswer> read() override {
        // Answered as a copy: the task takes what it returns.
        SecretAnswer answer = *m_stored;
        co_return answer;
    }
    // Replaces the shared answer, so a later read() gives the list just saved. It always succeeds.
    QCoro::Task<Result<Done, SecretError>> write(QString list) override {
        *m_stored = SecretAnswer::of(std::move(list));
        co_return Done{};
    }

private:
    std::shared_ptr<SecretAnswer> m_stored;
};

// Gives the first match, or null when there is none. The pointer leads into `meetings`, so the
// list must outlive it and stay unchanged while it is used.
const Meeting* titled(const QList<Meeting>& meetings, const QString& title) {
    for (const Meeting& meeting : meetings) {
        if (meeting.title == title)
            return &meeting;
    }
    return nullptr;
}

class FeedCalendarReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // Set before Settings is made, so that a lookup of the user's configuration folder through
        // the environment ends in the temporary folder.
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")).toUtf8());
        m_settings = std::make_unique<Settings>(m_folder.filePath(QStringLiteral("settings.conf")));
        m_server.server->respond([this](const RecordedRequest& request) {
            const QByteArray path = request.target;
            if (!m_bodies.contains(path))
                return TestResponse{404, "no such calendar", {}};
            // The tag is a hash of the body in the quotes that an ETag needs. The same body keeps
            // its tag, and a changed one gets another unless the hashes collide.
            const QByteArray tag = '"' + QByteArray::number(qHash(m_bodies.value(path))) + '"';
            // The client already holds this body, so the answer is a 304 with no content, which
            // still counts as a recorded request.
            if (request.header("If-None-Match") == tag)
                return TestResponse{304, {}, {{"ETag", tag}}};
            return calendarResponse(m_bodies.value(path), {{"ETag", tag}});
        });
    }

    // A reader over the list `feeds`, once its first fetches were parsed.
    std::unique_ptr<FeedCalendarReader> readerOf(const QList<FeedSubscription>& feeds) {
        *m_list = SecretAnswer::of(QString::fromUtf8(FeedSubscriptions::encode(feeds)));
        auto reader = std::make_unique<FeedCalendarReader>(
            *m_settings, m_clock, std::make_unique<ScriptedList>(m_list),
            m_folder.filePath(QStringLiteral("cache")));
        // Counted on top of the requests already recorded: with none so far and three feeds it
        // waits for 3. An empty list makes the wait end at once.
        const qsizetype expected = m_server.server->requests().size() + feeds.size();
        EXPECT_TRUE(runUntil([&] { return m_server.server->requests().size() >= expected; }, 30s));
        settle(*reader);
        return reader;
    }

    // Waits until no fetch or parse is under way.
    void settle(FeedCalendarReader& reader) {
        // A feed that was read but has no meetings yet is still being parsed, so it keeps the wait
        // going. One that was never read, say because its only fetch failed, counts as settled
        // once it stops fetching.
        EXPECT_TRUE(runUntil(
            [&] {
                const auto views = reader.feedViews();
                return std::all_of(views.cbegin(), views.cend(), [](const auto& view) {
                    return !view.state.fetching && (view.meetings || !view.state.everRead());
                });
            },
            30s));
        // With no views the check above passes at once, so it alone does not show that the reader
        // has started up. The loop runs a little longer and ready() is awaited as well.
        runFor(50ms);
        EXPECT_TRUE(finish(reader.ready(), 30s));
    }

    // Registers the body as it builds the subscription. When called within the arguments of
    // readerOf(), it is done before the reader exists.
    FeedSubscription feed(const QString& name, const QByteArray& path, const QByteArray& body) {
        m_bodies.insert(path, body);
        return {name, m_server.url(QString::fromLatin1(path))};
    }

    // A read that does not finish in time gives a default CalendarRead, not an error, so it looks
    // like a read that found nothing.
    CalendarRead readNow(FeedCalendarReader& reader) {
        return awaitWithin(reader.read(m_clock.now()), 30s).value_or(CalendarRead{});
    }

    QTemporaryDir m_folder;
    std::unique_ptr<Settings> m_settings;
    // Starts at the real time in whole seconds; from there the tests move it with advance().
    ManualClock m_clock{double(QDateTime::currentSecsSinceEpoch())};
    FeedTestServer m_server;
    // Keyed by the request target with its leading slash, such as "/work.ics". A target without an
    // entry is answered with 404.
    QHash<QByteArray, QByteArray> m_bodies;
    std::shared_ptr<SecretAnswer> m_list = std::make_shared<SecretAnswer>(SecretAnswer::none());
};

// The first full hour at least a day ahead: for 1000000, adding 86400 gives 1086400, which is
// 301.8 hours, rounded up to 302, so 1087200. The samples get the same `now` and must arrive at
// the same hour, because the tests compare starts with ==.
double firstStart(double now) {
    return std::ceil((now + 86400) / 3600) * 3600;
}

TEST_F(FeedCalendarReaderTest, ReadsTheServicesFeedsWithTheirZonesAndRules) {
    // Set before the reader is made, since this address tells which attendee's reply is the user's
    // own.
    m_settings->setCalendarUserAddresses({QStringLiteral("ME@example.org")});
    const double now = m_clock.now();
    const double first = firstStart(now);
    auto reader =
        readerOf({feed(QStringLiteral("Work"), "/google.ics", FeedSamples::googleLike(now)),
                  feed(QStringLiteral("Office"), "/outlook.ics", FeedSamples::outlookLike(now)),
                  feed(QStringLiteral("Team"), "/nextcloud.ics", FeedSamples::nextcloudLike(now))});
    const CalendarRead read = readNow(*reader);
    EXPECT_TRUE(read.access);
    EXPECT_TRUE(read.unreadable.isEmpty());
    ASSERT_EQ(read.calendars.size(), 3);
    // Work was subscribed first, yet Office is expected in front, so the calendars do not keep the
    // order of the saved list.
    EXPECT_EQ(read.calendars.at(0).name, QStringLiteral("Office"));
    EXPECT_EQ(read.calendars.at(0).account, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(read.calendars.at(0).id.startsWith(QStringLiteral("feed:")));

    // Google: daily, the day after the first excluded, the day after that moved by an hour.
    QList<double> daily;
    // The window takes in days 0 to 3 and leaves out the start of day 4. The moved occurrence
    // falls inside it too, but its other title keeps it out, so only days 0 and 3 remain.
    for (const Meeting& meeting : read.events) {
        if (meeting.title == QStringLiteral("Daily sync") && meeting.start >= first &&
            meeting.start < first + 4 * 86400)
            daily.append(meeting.start);
    }
    EXPECT_EQ(daily, (QList<double>{first, first + 3 * 86400}));
    // Only the start is compared, and Quarterly review begins at the same instant, so the checks
    // below rely on the reader listing Daily sync ahead of it.
    const auto atFirst =
        std::find_if(read.events.cbegin(), read.events.cend(),
                     [&](const Meeting& meeting) { return meeting.start == first; });
    // Stops the test here, because the end iterator must not be dereferenced on the next line.
    ASSERT_NE(atFirst, read.events.cend());
    const Meeting* daySync = &*atFirst;
    EXPECT_EQ(daySync->calendar, QStringLiteral("Work"));
    EXPECT_EQ(daySync->joinURL, QStringLiteral("https://meet.google.com/xyz-abcd-efg"));
    // The identity joins the event's own identifier with the start of the occurrence, so the days
    // of one series have different ids.
    EXPECT_EQ(daySync->id, Meeting::identity(QStringLiteral("daily-sync@google.com"), first));
    const Meeting* moved = titled(read.events, QStringLiteral("Daily sync (moved)"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->start, first + 2 * 86400 + 3600);

    // Outlook: one zone defined in the feed, one only named the Windows way.
    const Meeting* review = titled(read.events, QStringLiteral("Quarterly review"));
    ASSERT_TRUE(review);
    EXPECT_EQ(review->start, first);
    EXPECT_TRUE(review->joinURL.value_or(QString()).startsWith(
        QStringLiteral("https://teams.microsoft.com/")));
    const Meeting* seattle = titled(read.events, QStringLiteral("Planning with Seattle"));
    ASSERT_TRUE(seattle);
    // Two hours after `first` holds only if the zone's Windows name was resolved; a wrong offset
    // would shift the start.
    EXPECT_EQ(seattle->start, first + 2 * 3600);

    // Nextcloud: the declined and the cancelled meetings are left out.
    const Meeting* standup = titled(read.events, QStringLiteral("Stand-up"));
    ASSERT_TRUE(standup);
    EXPECT_EQ(standup->id, Meeting::identity(QStringLiteral("nc-standup"), first));
    EXPECT_FALSE(titled(read.events, QStringLiteral("Optional demo")));
    EXPECT_FALSE(titled(read.events, QStringLiteral("Cancelled retro")));
}

TEST_F(FeedCalendarReaderTest, AnExcludedFeedGivesNoMeetings) {
    const double now = m_clock.now();
    const FeedSubscription work =
        feed(QStringLiteral("Work"), "/work.ics", FeedSamples::nextcloudLike(now));
    // The id comes from the subscription itself, so the feed can be excluded before any reader has
    // seen it.
    m_settings->setExcludedCalendars({work.calendarId()});
    auto reader = readerOf({work});
    const CalendarRead read = readNow(*reader);
    // The calendar is still listed, which tells an excluded feed from a read that timed out and
    // came back empty.
    EXPECT_EQ(read.calendars.size(), 1);
    EXPECT_TRUE(read.events.isEmpty());
}

// Takes one feed through its life with a single reader: unchanged, changed, gone, and at last read
// from disk by a second reader. Each step builds on the request count, the body and the clock left
// by the one before.
TEST_F(FeedCalendarReaderTest, FetchesOnlyWhenToldAndKeepsMeetingsThroughFailures) {
    const double now = m_clock.now();
    const double first = firstStart(now);
    const FeedSubscription work = feed(QStringLiteral("Work"), "/work.ics",
                                       FeedSamples::calendarOf(FeedSamples::videoMeeting(
                                           QStringLiteral("v1"), QStringLiteral("Sync"), first)));
    auto reader = readerOf({work});
    ASSERT_EQ(m_server.server->requests().size(), 1);

    // The refreshes every 30 seconds read the copy; they never fetch.
    for (int i = 0; i < 5; ++i) {
        m_clock.advance(30);
        EXPECT_EQ(readNow(*reader).events.size(), 1);
    }
    // Gives a fetch started by one of the reads time to reach the server; counting at once could
    // miss it.
    runFor(100ms);
    EXPECT_EQ(m_server.server->requests().size(), 1);

    // A refresh the user asked for fetches, conditionally; a meeting added shows after it.
    reader->refetch();
    // The body has not changed, so this fetch ends in a 304, and the reader has to settle with the
    // meetings it already holds.
    settle(*reader);
    EXPECT_EQ(m_server.server->requests().size(), 2);
    EXPECT_TRUE(m_server.server->requests().last().hasHeader("If-None-Match"));
    m_bodies.insert(
        "/work.ics",
        FeedSamples::calendarOf(
            FeedSamples::videoMeeting(QStringLiteral("v1"), QStringLiteral("Sync"), first) +
            FeedSamples::videoMeeting(QStringLiteral("v2"), QStringLiteral("Demo"), first + 3600)));
    // Connected before the refetch, so that an early signal is counted too.
    QSignalSpy changed(reader.get(), &CalendarReader::storeChanged);
    reader->refetch();
    ASSERT_TRUE(runUntil([&] { return changed.count() > 0; }, 30s));
    settle(*reader);
    EXPECT_EQ(readNow(*reader).events.size(), 2);

    // The feed vanishes: its meetings stay and it is named failed, then stale after an hour.
    m_bodies.remove("/work.ics");
    // With the entry gone the server answers 404, which is the "(not found)" expected below.
    reader->refetch();
    settle(*reader);
    CalendarRead read = readNow(*reader);
    EXPECT_EQ(read.events.size(), 2);
    EXPECT_EQ(read.unreadable, QStringList{QStringLiteral("Work · 127.0.0.1 (not found)")});
    EXPECT_TRUE(read.stale.isEmpty());
    // 3700 seconds is just past the hour. No fetch happens in between, so the feed turns stale by
    // the clock alone.
    m_clock.advance(3700);
    read = readNow(*reader);
    ASSERT_EQ(read.stale.size(), 1);
    EXPECT_TRUE(read.stale.first().startsWith(QStringLiteral("Work · 127.0.0.1, last read ")));
    EXPECT_EQ(read.events.size(), 2);

    // A new reader (the next start, offline) begins from the copy on disk.
    m_server.server.reset();
    // Shares the list and the cache folder with the first reader. The server is gone, so the
    // meetings can only come from the cache.
    auto restarted = std::make_unique<FeedCalendarReader>(
        *m_settings, m_clock, std::make_unique<ScriptedList>(m_list),
        m_folder.filePath(QStringLiteral("cache")));
    settle(*restarted);
    EXPECT_FALSE(readNow(*restarted).events.isEmpty());
}

TEST_F(FeedCalendarReaderTest, AddsAFeedOnlyOnceAFirstFetchReadIt) {
    auto reader = readerOf({});
    const double now = m_clock.now();
    m_bodies.insert("/page.html", "<html><body>Sign in</body></html>");
    m_bodies.insert("/good.ics", FeedSamples::nextcloudLike(now));
    const QString page = m_server.url(QStringLiteral("/page.html")).toString();
    const QString good = m_server.url(QStringLiteral("/good.ics")).toString();

    // An attempt that does not finish in time gives a default AddOutcome.
    auto add = [&](const QString& name, const QString& address) {
        return awaitWithin(reader->add(name, address), 60s)
            .value_or(FeedCalendarReader::AddOutcome{});
    };
    // An outcome tells two cases apart: `refusal` for an address, name or list that rules the feed
    // out, and `failure` for a fetch that was tried and did not give a calendar.
    EXPECT_EQ(add(QStringLiteral("Work"), QStringLiteral("http://example.org/a.ics")).refusal,
              FeedCalendarReader::AddRefusal::badAddress);
    EXPECT_EQ(add(QStringLiteral("Work"), page).failure, FeedFailure::notACalendar);
    EXPECT_EQ(
        add(QStringLiteral("Work"), m_server.url(QStringLiteral("/none.ics")).toString()).failure,
        FeedFailure::notFound);
    // The test server's addresses all contain this host, so its absence shows that neither failed
    // attempt was saved.
    EXPECT_FALSE(m_list->text.contains(QStringLiteral("127.0.0.1")));

    EXPECT_TRUE(add(QStringLiteral("Work"), good).added());
    EXPECT_TRUE(m_list->text.contains(QStringLiteral("/good.ics")));
    // Names are compared without regard to case. The page would fail as notACalendar if it were
    // fetched, so the refusal shows that the name is checked first.
    EXPECT_EQ(add(QStringLiteral("work"), page).refusal,
              FeedCalendarReader::AddRefusal::duplicateName);
    // An address already subscribed is refused under a new name as well, with the same
    // duplicateName.
    EXPECT_EQ(add(QStringLiteral("Other"), good).refusal,
              FeedCalendarReader::AddRefusal::duplicateName);
    settle(*reader);
    ASSERT_EQ(reader->calendars().size(), 1);
    // Kept to show that a rename leaves the id alone; exclusions in the settings are stored by id
    // and would otherwise lose their feed.
    const QString id = reader->calendars().first().id;
    EXPECT_FALSE(readNow(*reader).events.isEmpty());

    EXPECT_TRUE(awaitWithin(reader->rename(QStringLiteral("Work"), QStringLiteral("Team")), 30s)
                    .value_or(false));
    ASSERT_EQ(reader->calendars().size(), 1);
    EXPECT_EQ(reader->calendars().first().name, QStringLiteral("Team"));
    EXPECT_EQ(reader->calendars().first().id, id);

    EXPECT_TRUE(awaitWithin(reader->remove(QStringLiteral("team")), 30s).value_or(false));
    EXPECT_TRUE(reader->calendars().isEmpty());
    EXPECT_TRUE(readNow(*reader).events.isEmpty());
    // Removing a feed must delete its copy on disk too, not just its entry in the list.
    EXPECT_TRUE(QDir(m_folder.filePath(QStringLiteral("cache"))).entryList(QDir::Files).isEmpty());
}

// An unknown answer is not an empty list: feeds may be stored that could not be read, and saving a
// new list would wipe them out.
TEST_F(FeedCalendarReaderTest, NothingIsSavedOverAListTheKeyringDidNotGive) {
    *m_list = SecretAnswer::unknown();
    // Built directly, because readerOf() would put a readable list in place of the unknown answer.
    FeedCalendarReader reader(*m_settings, m_clock, std::make_unique<ScriptedList>(m_list),
                              m_folder.filePath(QStringLiteral("cache")));
    m_bodies.insert("/good.ics", FeedSamples::nextcloudLike(m_clock.now()));
    const auto outcome = awaitWithin(
        reader.add(QStringLiteral("Work"), m_server.url(QStringLiteral("/good.ics")).toString()),
        30s);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->refusal, FeedCalendarReader::AddRefusal::listUnknown);
    // write() would have left a readable answer, so this shows that nothing was saved.
    EXPECT_FALSE(m_list->readable());
    // The refusal comes before the address is fetched, even though the calendar there is good.
    EXPECT_TRUE(m_server.server->requests().isEmpty());
}

} // namespace
