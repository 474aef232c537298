/*
 * Runs CalendarFeeds against a test server with a temporary cache folder and a clock moved by
 * hand, then compares the outcome of each fetch with the file on disk and the stored state. The
 * fixture holds one feed and a small valid calendar; tests script the server's replies and call
 * fetch(), which blocks until the outcome is there. A parameterized suite puts one faulty reply at
 * a time between two good ones. The last test needs no server and checks the address rules alone.
 */
#include "calendar/feeds/calendar_feeds.h"
#include "calendar/feeds/feed_address.h"
#include "core/clock.h"
#include "feed_samples.h"
#include "feed_test_server.h"

#include "testing/bounded_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using namespace std::chrono_literals;

// Seconds since 1970, in January 2027. Being fixed, it keeps the expected times independent of the
// day the tests run.
constexpr double kStart = 1'800'000'000;

// Packs in a single deflate() call, which suffices because the output buffer has the size
// deflateBound() gives as the worst case.
QByteArray gzipped(const QByteArray& plain) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(plain.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer from the worst case down to the bytes written, so no padding follows the
    // gzip trailer.
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

// A file that cannot be opened reads as empty, so a comparison with the expected calendar fails.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fits files and the folder alike: the owner must be able to read, and no bit may be set for group
// or others. The owner's write and execute bits are not looked at.
bool privateToItsOwner(const QString& path) {
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
    return permissions.testFlag(QFileDevice::ReadOwner) && (permissions & others) == 0;
}

class CalendarFeedsFetch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_cache.isValid());
        // Small limits keep the fault cases quick: 2 seconds for a silent server, and 1 MiB, which
        // the oversized bodies below are measured against.
        m_feeds.setLimits(2s, 1024 * 1024);
        m_feed = {QStringLiteral("Work"), m_server.url(QStringLiteral("/feed.ics"))};
        m_feeds.setFeeds({m_feed});
    }

    // If the wait yields nothing, the default outcome stands in: failed, but without a reason. It
    // matches neither an expected success nor an expected failure reason, so the test still fails.
    FeedFetch::Outcome fetch() {
        const std::optional<FeedFetch::Outcome> outcome =
            awaitWithin(m_feeds.fetchNow(m_feed), 60s);
        return outcome.value_or(FeedFetch::Outcome{});
    }

    QString cacheFolder() const { return m_cache.filePath(QStringLiteral("feeds")); }

    // The order of these members matters: m_feeds is built from the folder and the clock, so both
    // must be declared before it and outlive it.
    QTemporaryDir m_cache;
    ManualClock m_clock{kStart};
    FeedTestServer m_server;
    CalendarFeeds m_feeds{cacheFolder(), m_clock};
    FeedSubscription m_feed;
    QByteArray m_good = FeedSamples::calendarOf(
        FeedSamples::videoMeeting(QStringLiteral("a"), QStringLiteral("Sync"), kStart + 3600));
};

TEST_F(CalendarFeedsFetch, KeepsAPrivateCopyAndAsksAgainWithItsValidators) {
    // Answers 304 only when both validators come back exactly as sent, so an unchanged outcome
    // proves that each was stored and returned.
    m_server.server->respond([&](const RecordedRequest& request) {
        if (request.header("If-None-Match") == "\"v1\"" &&
            request.header("If-Modified-Since") == "Tue, 05 Jan 2027 10:00:00 GMT")
            return TestResponse{304, {}, {{"ETag", "\"v1\""}}};
        return calendarResponse(
            m_good, {{"ETag", "\"v1\""}, {"Last-Modified", "Tue, 05 Jan 2027 10:00:00 GMT"}});
    });

    const FeedFetch::Outcome first = fetch();
    EXPECT_EQ(first.kind, FeedFetch::Outcome::Kind::changed);
    // Fatal on failure, because the lines after it dereference the path.
    ASSERT_TRUE(m_feeds.copyOf(m_feed));
    EXPECT_EQ(contents(*m_feeds.copyOf(m_feed)), m_good);
    EXPECT_TRUE(privateToItsOwner(*m_feeds.copyOf(m_feed)));
    EXPECT_TRUE(privateToItsOwner(cacheFolder()));
    for (const QFileInfo& file : QDir(cacheFolder()).entryInfoList(QDir::Files))
        EXPECT_TRUE(privateToItsOwner(file.filePath())) << file.fileName().toStdString();
    EXPECT_FALSE(m_server.server->requests().first().hasHeader("If-None-Match"));
    // Qt adds this header itself and then unpacks the reply; setting it by hand in the request
    // would switch the unpacking off.
    EXPECT_TRUE(m_server.server->requests().first().header("Accept-Encoding").contains("gzip"));

    m_clock.advance(300);
    const FeedFetch::Outcome second = fetch();
    EXPECT_EQ(second.kind, FeedFetch::Outcome::Kind::unchanged);
    EXPECT_EQ(second.status, 304);
    EXPECT_EQ(contents(*m_feeds.copyOf(m_feed)), m_good);
    // A 304 counts as a good reading too: the time moves on by the 300 seconds although the file
    // was not rewritten.
    EXPECT_EQ(m_feeds.state(m_feed).record.lastGood, kStart + 300);

    // The file names tell nothing of the address.
    for (const QString& name : QDir(cacheFolder()).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QStringLiteral("feed"))) << name.toStdString();
}

TEST_F(CalendarFeedsFetch, UnpacksACompressedReply) {
    const QByteArray large = FeedSamples::large(kStart, 500);
    m_server.server->respondWith(calendarResponse(gzipped(large), {{"Content-Encoding", "gzip"}}));
    EXPECT_EQ(fetch().kind, FeedFetch::Outcome::Kind::changed);
    // The copy holds the unpacked text, byte for byte, not the gzip data that was sent.
    EXPECT_EQ(contents(*m_feeds.copyOf(m_feed)), large);
}

TEST_F(CalendarFeedsFetch, FollowsARedirectToHttps) {
    m_server.server->respond([&](const RecordedRequest& request) {
        // Only the first address redirects; any other target gets the calendar, so success depends
        // on the redirect being taken.
        if (request.target == "/feed.ics")
            return TestResponse{
                301, {}, {{"Location", m_server.url(QStringLiteral("/moved.ics")).toEncoded()}}};
        return calendarResponse(m_good);
    });
    EXPECT_EQ(fetch().kind, FeedFetch::Outcome::Kind::changed);
    EXPECT_EQ(m_server.server->requests().last().target, "/moved.ics");
}

// The reply is built by a function because some need the server's own address, which exists only
// once the fixture is running. The name becomes part of the test's name.
struct Fault {
    const char* name;
    std::function<TestResponse(const FeedTestServer&)> response;
    FeedFailure failure;
};

class CalendarFeedsFault : public CalendarFeedsFetch,
                           public ::testing::WithParamInterface<Fault> {};

// Each fault comes after a good fetch: the copy and its time of reading must survive it.
TEST_P(CalendarFeedsFault, KeepsTheLastGoodCopyAndNamesTheReason) {
    // The ETag is there so that its survival can be checked after the fault, together with the
    // copy and the time.
    m_server.server->respondWith(calendarResponse(m_good, {{"ETag", "\"v1\""}}));
    ASSERT_EQ(fetch().kind, FeedFetch::Outcome::Kind::changed);

    m_clock.advance(300);
    const TestResponse faulty = GetParam().response(m_server);
    m_server.server->respondWith(faulty);
    const FeedFetch::Outcome outcome = fetch();
    EXPECT_EQ(outcome.kind, FeedFetch::Outcome::Kind::failed);
    EXPECT_EQ(outcome.failure, GetParam().failure);
    EXPECT_EQ(contents(*m_feeds.copyOf(m_feed)), m_good);
    const FeedState state = m_feeds.state(m_feed);
    EXPECT_EQ(state.record.failure, GetParam().failure);
    // The clock stands at kStart + 300 by now; an unchanged kStart shows that the failed fetch did
    // not count as a reading.
    EXPECT_EQ(state.record.lastGood, kStart);
    EXPECT_EQ(state.record.etag, "\"v1\"");
    EXPECT_FALSE(state.stale(m_clock.now()));
    // A failure alone does not make the feed stale, its age does: the last good reading is now
    // staleAfter plus 300 seconds old.
    m_clock.advance(CalendarFeeds::staleAfter);
    EXPECT_TRUE(m_feeds.state(m_feed).stale(m_clock.now()));

    // And the next good answer ends the failure.
    m_server.server->respondWith(calendarResponse(m_good));
    // The validators survived the fault, but this server ignores them and sends the calendar in
    // full, so the outcome is a change even with the same content.
    EXPECT_EQ(fetch().kind, FeedFetch::Outcome::Kind::changed);
    EXPECT_FALSE(m_feeds.state(m_feed).record.failure);
    EXPECT_FALSE(m_feeds.state(m_feed).stale(m_clock.now()));
}

TestResponse withStatus(int status, QByteArray body = {}) {
    TestResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// Opens a calendar and an event and closes neither. Alone it is an incomplete body; in front of
// filler it gets the body past the calendar check, so that the size limit is what ends the fetch.
const QByteArray kCalendarStart = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n";

// The function at the end names each case after its fault. The names must be unique and made of
// letters and digits, as the test framework requires.
INSTANTIATE_TEST_SUITE_P(
    Faults, CalendarFeedsFault,
    ::testing::Values(
        Fault{"ServerError", [](const FeedTestServer&) { return withStatus(500, "oops"); },
              FeedFailure::serverError},
        Fault{"Vanished", [](const FeedTestServer&) { return withStatus(404, "<html>gone"); },
              FeedFailure::notFound},
        Fault{"Forbidden", [](const FeedTestServer&) { return withStatus(403); },
              FeedFailure::refused},
        Fault{"SignInPage",
              [](const FeedTestServer&) {
                  // The status says success, so only the look at the body can reveal this one.
                  return TestResponse{200,
                                      "<!DOCTYPE html><html><body>Sign in</body></html>",
                                      {{"Content-Type", "text/html"}}};
              },
              FeedFailure::notACalendar},
        Fault{"TimedOut",
              [](const FeedTestServer&) {
                  TestResponse silent;
                  // The time-out has to come from the 2 second limit: the deadline for a whole
                  // transfer is two minutes, longer than the 60 seconds fetch() waits.
                  silent.framing = TestResponse::Framing::never;
                  return silent;
              },
              FeedFailure::timedOut},
        Fault{"RedirectToPlainHttp",
              [](const FeedTestServer&) {
                  // A typed loopback address may use plain http, but a redirect target may not. It
                  // is refused before any connection is made, so nothing has to listen on that
                  // port.
                  return TestResponse{302, {}, {{"Location", "http://127.0.0.1:9/feed.ics"}}};
              },
              FeedFailure::refused},
        Fault{"RedirectLoop",
              [](const FeedTestServer& at) {
                  // Points back at the address just asked for. Whether Qt ends the loop quietly or
                  // the redirect count runs out, the reason must be the same.
                  return TestResponse{
                      302,
                      "moved",
                      {{"Location", at.url(QStringLiteral("/feed.ics")).toEncoded()}}};
              },
              FeedFailure::tooManyRedirects},
        Fault{"DeclaredTooLarge",
              [](const FeedTestServer&) {
                  // The filler alone is twice the 1 MiB limit.
                  return TestResponse{200, kCalendarStart + QByteArray(2 * 1024 * 1024, 'x'), {}};
              },
              FeedFailure::tooLarge},
        Fault{"StreamsPastTheLimit",
              [](const FeedTestServer&) {
                  // The 64 KiB given here are well under the limit; only the endless sending takes
                  // the body past it.
                  return TestResponse{200,
                                      kCalendarStart + QByteArray(64 * 1024, 'x'),
                                      {},
                                      TestResponse::Framing::endless};
              },
              FeedFailure::tooLarge},
        Fault{"CompressedPastTheLimit",
              [](const FeedTestServer&) {
                  // 8 MiB of spaces pack to far less than 1 MiB, so the size on the wire raises no
                  // objection and the count of unpacked bytes has to catch it.
                  return TestResponse{200,
                                      gzipped(kCalendarStart + QByteArray(8 << 20, ' ')),
                                      {{"Content-Encoding", "gzip"}}};
              },
              FeedFailure::tooLarge},
        Fault{"CutShort",
              [](const FeedTestServer&) {
                  // Promises 4000 bytes and closes after 51. Qt reports the closed connection as
                  // an error, and the bytes already received make it an incomplete reply.
                  return TestResponse{200,
                                      kCalendarStart,
                                      {{"Content-Length", "4000"}},
                                      TestResponse::Framing::closeDelimited};
              },
              FeedFailure::incomplete},
        Fault{
            "EndsBeforeTheCalendarDoes",
            [](const FeedTestServer&) {
                // With no length declared, closing the connection is a proper end of the body. No
                // network error arises, and only the check for a whole calendar notices the
                // missing end.
                return TestResponse{200, kCalendarStart, {}, TestResponse::Framing::closeDelimited};
            },
            FeedFailure::incomplete}),
    [](const ::testing::TestParamInfo<Fault>& param) { return param.param.name; });

TEST_F(CalendarFeedsFetch, KeepsTheCopyWhenTheNetworkIsGone) {
    m_server.server->respondWith(calendarResponse(m_good));
    ASSERT_EQ(fetch().kind, FeedFetch::Outcome::Kind::changed);
    // Destroying the server leaves nothing listening at the feed's address, so the next connection
    // fails without any HTTP status.
    m_server.server.reset();
    const FeedFetch::Outcome outcome = fetch();
    EXPECT_EQ(outcome.failure, FeedFailure::unreachable);
    EXPECT_EQ(contents(*m_feeds.copyOf(m_feed)), m_good);
}

TEST_F(CalendarFeedsFetch, AFeedNeverReadHasNoCopy) {
    m_server.server->respondWith(withStatus(404));
    // With no earlier success, a failure must leave no file behind that could pass for a copy.
    EXPECT_EQ(fetch().failure, FeedFailure::notFound);
    EXPECT_FALSE(m_feeds.copyOf(m_feed));
    EXPECT_FALSE(m_feeds.state(m_feed).everRead());
    // A 304 to a request without validators confirms nothing.
    m_server.server->respondWith(withStatus(304));
    EXPECT_EQ(fetch().failure, FeedFailure::serverError);
}

TEST_F(CalendarFeedsFetch, AsksDuringAFetchGiveOneMoreAfterIt) {
    m_server.server->respondWith(calendarResponse(m_good, {{"ETag", "\"v1\""}}));
    int ended = 0;
    // Counts finished fetches, so that merged requests can be told from separate ones.
    QObject::connect(&m_feeds, &CalendarFeeds::fetched, [&] { ++ended; });
    m_feeds.fetchAll();
    // This request and the next arrive while the first fetch is still running. Together they must
    // lead to one further fetch, not two.
    m_feeds.fetch(m_feed);
    m_feeds.fetchAll();
    ASSERT_TRUE(runUntil([&] { return ended == 2; }, 30s));
    // Reaching two does not rule out a third, so the event loop runs a little longer before the
    // count is checked again.
    runFor(200ms);
    EXPECT_EQ(ended, 2);
    // The second left once the first had ended: it carries the validators the first stored.
    ASSERT_EQ(m_server.server->requests().size(), 2);
    EXPECT_FALSE(m_server.server->requests().at(0).hasHeader("If-None-Match"));
    EXPECT_EQ(m_server.server->requests().at(1).header("If-None-Match"), "\"v1\"");
}

TEST(FeedAddress, AcceptsOnlyEncryptedOrLoopbackAddresses) {
    // A null second field marks an address that must be refused; otherwise it is the exact text
    // expected after normalizing. The accepted cases cover trimmed spaces, webcal in either case
    // turned into https, and plain http for loopback hosts. One refused host merely begins with a
    // loopback address, which a prefix comparison would let through.
    const struct {
        const char* typed;
        const char* fetched;
    } cases[] = {
        {"https://calendar.google.com/calendar/ical/x/private-abc/basic.ics",
         "https://calendar.google.com/calendar/ical/x/private-abc/basic.ics"},
        {"  webcal://p01-caldav.icloud.com/published/2/abc  ",
         "https://p01-caldav.icloud.com/published/2/abc"},
        {"WEBCAL://example.org/a.ics", "https://example.org/a.ics"},
        {"http://127.0.0.1:8080/feed.ics", "http://127.0.0.1:8080/feed.ics"},
        {"http://[::1]/feed.ics", "http://[::1]/feed.ics"},
        {"http://localhost/feed.ics", "http://localhost/feed.ics"},
        {"http://calendar.example.org/feed.ics", nullptr},
        {"http://127.0.0.1.example.org/feed.ics", nullptr},
        {"ftp://example.org/feed.ics", nullptr},
        {"file:///etc/passwd", nullptr},
        {"https:///nohost", nullptr},
        {"not an address", nullptr},
        {"", nullptr},
    };
    for (const auto& one : cases) {
        const std::optional<QUrl> url = FeedAddress::normalized(QString::fromUtf8(one.typed));
        if (one.fetched == nullptr) {
            EXPECT_FALSE(url) << one.typed;
        } else {
            // Fatal on failure, as the next line dereferences the result.
            ASSERT_TRUE(url) << one.typed;
            EXPECT_EQ(url->toString(), QString::fromUtf8(one.fetched)) << one.typed;
        }
    }
    // Redirects follow a stricter rule than typed addresses: plain http to loopback was accepted
    // above and is refused here.
    EXPECT_FALSE(FeedAddress::allowsRedirectTo(QUrl(QStringLiteral("http://127.0.0.1/x"))));
    EXPECT_TRUE(FeedAddress::allowsRedirectTo(QUrl(QStringLiteral("https://example.org/x"))));
    // Only the host follows the name; the path, which can hold a private token, must not be shown.
    EXPECT_EQ(FeedAddress::shown(QStringLiteral("Work"),
                                 QUrl(QStringLiteral("https://outlook.office365.com/owa/"
                                                     "calendar/secret/reachcalendar.ics"))),
              QStringLiteral("Work · outlook.office365.com"));
}

} // namespace
