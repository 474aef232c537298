// Whole stories over the model: real calendar cache reader, real HTTPS servers, a manual clock.

#include "model_harness.h"

#include "app/model/model_texts.h"

#include "agendafetch/tests/cache_fixture.h"

#include <QDateTime>

namespace {

using agendafetch::testing::CacheFixture;
using agendafetch::testing::CacheItem;
using agendafetch::testing::ItemRecord;

using ModelStory = ModelTest;

// Runs one meeting from the cache file through reading, upload, alert, snooze and acknowledgment,
// with the real cache reader in place of the fake source.
TEST_F(ModelStory, AVideoMeetingFromTheCalendarCacheIsAcknowledgedOnTheServer) {
    // The cache reader keeps its own 14-day window around the wall clock, so the story starts now.
    const double now = double(QDateTime::currentSecsSinceEpoch());
    // The manual clock must agree with the wall clock here, or the reader's window and the model's
    // idea of now would drift apart.
    m_clock->set(now);
    const double begins = now + 600;
    CacheFixture cache;
    cache.add_calendar("work", "Work");
    ItemRecord record;
    record.identifier = "E1";
    record.title = "Design review";
    record.start = begins;
    record.end = begins + 1800;
    // The link is buried in a free-text location. The join address checked below must stop before
    // the space and the room note.
    record.location = "https://acme.zoom.us/j/5 (room 2)";
    CacheItem item;
    item.data = agendafetch::testing::item_archive(record);
    item.start = begins;
    cache.add_item(item);
    settings().setFantasticalFolderBookmark(QByteArray::fromStdString(cache.folder()));
    // Replaces the fake source and reads the folder from the settings, so the folder is stored
    // first and both happen before start().
    services.fantastical = FantasticalSource::helper(*services.settings, *services.clock);
    FakeUserServer& server = userServer(/*uploadSnapshot=*/true);
    start();

    // The id is derived from the cache identifier and the start time together, so the test
    // computes it the same way instead of spelling it out.
    const QString id = *Meeting::identity(QStringLiteral("E1"), begins);
    ASSERT_EQ(model().scheduledMeetings().size(), 1) << model().fantasticalStatus().toStdString();
    const Meeting meeting = model().scheduledMeetings().first();
    EXPECT_EQ(meeting.id, id);
    EXPECT_EQ(meeting.joinURL, QStringLiteral("https://acme.zoom.us/j/5"));
    EXPECT_EQ(model().fantasticalStatus(), QStringLiteral("Fantastical connected"));
    EXPECT_EQ(model().calendars().first().id, QStringLiteral("fantastical:work"));
    EXPECT_TRUE(model().scheduleSynced());
    // The upload must carry the very meeting the model holds and nothing else.
    EXPECT_EQ(server.received(QStringLiteral("snapshot")).last(),
              (QJsonObject{{QStringLiteral("events"), Meeting::toJsonArray({meeting})}}));

    // One minute before, the alert covers the screen; not a second earlier.
    ASSERT_TRUE(tickAt(begins - 61));
    EXPECT_FALSE(model().overlay().eventID().has_value());
    ASSERT_TRUE(tickAt(begins - 60));
    ASSERT_EQ(model().overlay().eventID(), id);

    // "Remind me in 30 seconds".
    m_panels->snooze();
    // Snoozed at 60 seconds before the start, the alert is due again at 30 before. The ticks at 31
    // and 30 pin that second exactly.
    EXPECT_FALSE(model().overlay().eventID().has_value());
    ASSERT_TRUE(tickAt(begins - 31));
    EXPECT_FALSE(model().overlay().eventID().has_value());
    ASSERT_TRUE(tickAt(begins - 30));
    ASSERT_EQ(model().overlay().eventID(), id);

    // "I'm ready".
    m_panels->acknowledge();
    // The screen clears at once, while the server is told in the background; hence the waits that
    // follow.
    EXPECT_FALSE(model().overlay().eventID().has_value());
    ASSERT_TRUE(eventually([&] { return server.acknowledgedIDs().contains(id); }));
    ASSERT_TRUE(eventually([&] { return model().pendingAcks().isEmpty(); }));
    EXPECT_TRUE(model().records().value(id).acknowledged);
    EXPECT_TRUE(model().scheduledMeetings().isEmpty());
    ASSERT_TRUE(tickAt(begins - 29));
    EXPECT_FALSE(model().overlay().eventID().has_value()) << "never again";
}

TEST_F(ModelStory, WhenTheServerFailsThisComputerAlertsThePhoneAndHearsItsAnswer) {
    const double begins = T0 + 900;
    const Meeting meeting =
        videoMeeting(QStringLiteral("sync"), begins, QStringLiteral("Weekly sync"));
    m_fantastical->snapshot = snapshotOf({meeting});
    FakeUserServer& server = userServer();
    FakePushover& phone = pushover();
    // Set before start(), so the model's very first refresh is already the first failure.
    server.down = true;
    start();

    // Three refreshes in a row fail; then the computer takes over the phone alert.
    ASSERT_TRUE(tickAt(T0 + 31));
    // Ticks 31 seconds apart each pass the 30-second refresh interval. With the refresh at start
    // that makes three failures.
    ASSERT_TRUE(tickAt(T0 + 62));
    EXPECT_EQ(model().serverFailures(), 3);
    EXPECT_EQ(model().cloudStatus(),
              QStringLiteral("Server unreachable. Screen alerts remain active; phone backup starts "
                             "after repeated failures."));
    EXPECT_EQ(model().meetings(), QList<Meeting>{meeting});

    // One second before the phone alert is due at T0 + 780. Idling gives a message sent too early
    // the chance to arrive and be caught.
    ASSERT_TRUE(tickAt(begins - 121));
    idle();
    EXPECT_TRUE(phone.messages().isEmpty());
    ASSERT_TRUE(tickAt(begins - 120));
    ASSERT_TRUE(
        eventually([&] { return model().records().value(meeting.id).receipt.has_value(); }));
    ASSERT_EQ(phone.messages().size(), 1);
    EXPECT_EQ(phone.messages().first().value(QStringLiteral("title")),
              QStringLiteral("Meeting in 120 seconds"));
    const QString receipt = *model().records().value(meeting.id).receipt;

    // The screen alert comes a minute later; meanwhile the receipt is asked every 15 seconds.
    ASSERT_TRUE(tickAt(begins - 60));
    ASSERT_EQ(model().overlay().eventID(), meeting.id);
    ASSERT_TRUE(eventually([&] { return phone.receiptQueries() == 1; }));
    // Only 10 seconds after the first query, so no second one may go out yet.
    ASSERT_TRUE(tickAt(begins - 50));
    idle();
    EXPECT_EQ(phone.receiptQueries(), 1);

    // The user answers on the phone: the alert on screen goes away.
    phone.receipts[receipt].acknowledged = 1;
    // Now 16 seconds have passed since the query at 60 before the start, so the receipt is asked
    // again and brings the answer.
    ASSERT_TRUE(tickAt(begins - 44));
    ASSERT_TRUE(eventually([&] { return !model().overlay().eventID().has_value(); }));
    EXPECT_TRUE(model().records().value(meeting.id).acknowledged);
    // The server is still down: the acknowledgment waits for it.
    ASSERT_TRUE(eventually([&] { return !model().notice().isEmpty(); }));
    EXPECT_EQ(model().notice(), ModelTexts::ackNotSynced);
    EXPECT_EQ(model().pendingAcks(), QSet<QString>{meeting.id});

    // The server comes back: the next refresh hands it the acknowledgment.
    server.down = false;
    // 50 seconds after the tick at 60 before the start, so a refresh is due. It delivers the
    // waiting acknowledgment and sets the failure count back to zero.
    ASSERT_TRUE(tickAt(begins - 10));
    EXPECT_TRUE(model().pendingAcks().isEmpty());
    EXPECT_EQ(server.acknowledgedIDs().last(), meeting.id);
    EXPECT_EQ(model().serverFailures(), 0);
}

// The server answers, but its health report says it cannot deliver. The failure count goes
// straight to 3 after one refresh, the same count that three unreachable refreshes give.
TEST_F(ModelStory, AServerThatCannotDeliverHandsThePhoneAlertBackAtOnce) {
    const double begins = T0 + 600;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakeUserServer& server = userServer();
    server.health[QStringLiteral("delivery")] = QStringLiteral("quota exceeded");
    FakePushover& phone = pushover();
    start();
    EXPECT_EQ(model().serverFailures(), 3);
    EXPECT_EQ(model().cloudStatus(),
              QStringLiteral("Phone delivery needs attention. Local phone backup enabled."));

    // 100 seconds before the start is inside the 120-second window, so this computer sends the
    // phone alert itself.
    ASSERT_TRUE(tickAt(begins - 100));
    ASSERT_TRUE(eventually([&] { return phone.messages().size() == 1; }));
    // The meeting's id travels in the tags field, which ties the message to its meeting.
    EXPECT_EQ(phone.messages().first().value(QStringLiteral("tags")), meeting.id);
}

} // namespace
