/*
 * Runs the feeds controller over a feed reader and a local test server, from refused addresses to
 * adding, renaming and removing one calendar. The fixture's server answers by request path, and
 * SetUp builds the reader before handing it to the controller. Adding is asynchronous, so the test
 * waits, with a time limit, until checking ends and then looks at the problem text and the feed
 * list.
 */
#include "app/platform/settings.h"
#include "app/ui/settings/feeds_controller.h"
#include "core/clock.h"
#include "feed_samples.h"
#include "feed_test_server.h"
#include "testing/bounded_wait.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class FeedsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_server.server->respond([this](const RecordedRequest& request) {
            if (request.target == "/private-8f3a/basic.ics")
                return calendarResponse(FeedSamples::nextcloudLike(m_clock.now()));
            if (request.target == "/signin")
                return TestResponse{200, "<html><body>Sign in</body></html>", {}};
            // "/missing.ics" matches neither path above and ends here as "not found". "/signin" is
            // answered with status 200 but holds HTML, so it must fail on its content instead.
            return TestResponse{404, {}, {}};
        });
        m_reader =
            std::make_unique<FeedCalendarReader>(m_settings, m_clock, FeedListStore::inMemory(),
                                                 m_folder.filePath(QStringLiteral("cache")));
        m_controller.setReader(m_reader.get());
    }

    QString address(const char* path) const {
        return m_server.url(QString::fromLatin1(path)).toString();
    }

    // True means only that checking ended within 30 seconds, not that the calendar was added;
    // callers learn that from problem() or the added signal.
    bool addAndWait(const QString& name, const QString& at) {
        m_controller.add(name, at);
        return runUntil([&] { return !m_controller.checking(); }, 30s);
    }

    // The order of these members matters: m_settings takes its path from m_folder, and destruction
    // runs in reverse, so the controller goes before the reader it points to, and the reader
    // before the settings and clock it was built on.
    QTemporaryDir m_folder;
    Settings m_settings{m_folder.filePath(QStringLiteral("settings.conf"))};
    ManualClock m_clock{double(QDateTime::currentSecsSinceEpoch())};
    FeedTestServer m_server;
    std::unique_ptr<FeedCalendarReader> m_reader;
    FeedsController m_controller;
};

TEST_F(FeedsControllerTest, NamesWhyAnAddressFailedAndShowsAFeedByNameAndHostOnly) {
    EXPECT_TRUE(m_controller.available());
    const struct {
        const char* path;
        const char* problem;
    } failures[] = {
        {"/missing.ics", "Could not add the calendar: not found."},
        {"/signin", "Could not add the calendar: not a calendar."},
    };
    for (const auto& failure : failures) {
        ASSERT_TRUE(addAndWait(QStringLiteral("Work"), address(failure.path)));
        EXPECT_EQ(m_controller.problem(), QString::fromUtf8(failure.problem));
        EXPECT_TRUE(m_controller.feeds().isEmpty());
    }
    ASSERT_TRUE(addAndWait(QStringLiteral("Work"), QStringLiteral("ftp://example.org/x.ics")));
    EXPECT_EQ(m_controller.problem(),
              QStringLiteral("Enter a name and an https:// or webcal:// address."));

    // The spy starts after the failed attempts, so the count of 1 below belongs to the successful
    // add alone.
    QSignalSpy added(&m_controller, &FeedsController::added);
    ASSERT_TRUE(addAndWait(QStringLiteral("Work"), address("/private-8f3a/basic.ics")));
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(m_controller.problem().isEmpty());
    // The signal is not taken as proof that events have been read, so the status text is waited
    // for separately.
    ASSERT_TRUE(runUntil(
        [&] {
            const QVariantList feeds = m_controller.feeds();
            return feeds.size() == 1 && feeds.first()
                                            .toMap()
                                            .value(QStringLiteral("status"))
                                            .toString()
                                            .contains(QStringLiteral("events"));
        },
        30s));
    const QVariantMap feed = m_controller.feeds().first().toMap();
    EXPECT_EQ(feed.value(QStringLiteral("shown")).toString(), QStringLiteral("Work · 127.0.0.1"));
    // Nothing the screen shows carries the address's secret part.
    for (const QVariant& value : feed)
        EXPECT_FALSE(value.toString().contains(QStringLiteral("private-8f3a")));

    // Feeds are addressed by their name, so the removal below has to use the new one.
    m_controller.rename(QStringLiteral("Work"), QStringLiteral("Team"));
    ASSERT_TRUE(runUntil([&] {
        return m_controller.feeds().first().toMap().value(QStringLiteral("name")) ==
               QStringLiteral("Team");
    }));
    m_controller.remove(QStringLiteral("Team"));
    ASSERT_TRUE(runUntil([&] { return m_controller.feeds().isEmpty(); }));
}

} // namespace
