// A refresh runs every 30 seconds whether or not a calendar changed: one that finds what the last
// one found announces no list and writes no ledger, and one that finds any difference does.

#include "model_harness.h"

#include <QFile>
#include <QSignalSpy>

#include <functional>

namespace {

using ModelSteadyRefresh = ModelTest;

Meeting fromCalendarStore(const QString& uid, double start, const QString& title) {
    Meeting meeting = videoMeeting(uid, start, title);
    meeting.source = QStringLiteral("mac");
    return meeting;
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ModelSteadyRefresh, OnlyADifferentReadAnnouncesTheLists) {
    const QList<Meeting> read{
        fromCalendarStore(QStringLiteral("a"), T0 + 600, QStringLiteral("Caf\u00e9 sync")),
        fromCalendarStore(QStringLiteral("b"), T0 + 1200, QStringLiteral("Planning"))};
    struct Case {
        const char* change;
        std::function<void(QList<Meeting>&)> edit;
        bool announced;
    };
    const Case cases[] = {
        // Equal meetings in a list of its own, as every read of the store gives them.
        {"none", [](QList<Meeting>&) {}, false},
        {"a title", [](QList<Meeting>& m) { m[1].title = QStringLiteral("Planning, moved"); },
         true},
        // Canonically equal, so `==` calls them the same; the title shown and sent is another.
        {"a title's form",
         [](QList<Meeting>& m) { m[0].title = QStringLiteral("Cafe\u0301 sync"); }, true},
        {"a start", [](QList<Meeting>& m) { m[1].start += 1; }, true},
        {"a meeting gone", [](QList<Meeting>& m) { m.removeLast(); }, true},
    };
    m_calendar->access = true;
    m_calendar->eventList = read;
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        m_calendar->eventList = read;
        ASSERT_TRUE(finish(model().refresh()));
        QSignalSpy meetings(&model(), &AppModel::meetingsChanged);
        QSignalSpy events(&model(), &AppModel::calendarEventsChanged);
        QSignalSpy scheduled(&model(), &AppModel::scheduledMeetingsChanged);

        QList<Meeting> next(read.cbegin(), read.cend());
        c.edit(next);
        m_calendar->eventList = next;
        m_clock->advance(30);
        ASSERT_TRUE(finish(model().refresh()));

        EXPECT_EQ(meetings.count(), c.announced ? 1 : 0);
        EXPECT_EQ(events.count(), c.announced ? 1 : 0);
        EXPECT_EQ(scheduled.count(), c.announced ? 1 : 0);
        ASSERT_EQ(model().calendarEvents().size(), next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            EXPECT_TRUE(model().calendarEvents()[i].identical(next[i])) << i;
    }
}

TEST_F(ModelSteadyRefresh, TheLedgerIsWrittenOnlyWhenARecordChanged) {
    const Meeting meeting = videoMeeting(QStringLiteral("m"), T0 + 600);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakeUserServer& server = userServer();
    start();
    // A mark the model never writes: it stays for as long as the file is not written again.
    const QByteArray marked = contentsOf(ledgerPath()) + "\n";
    writeLedger(marked);

    m_clock->advance(30);
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(contentsOf(ledgerPath()), marked);

    server.acknowledged = {meeting.id};
    m_clock->advance(30);
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_TRUE(model().records().value(meeting.id).acknowledged);
    EXPECT_EQ(contentsOf(ledgerPath()), AcknowledgmentLedger::encode(model().records()));
}

} // namespace
