#include "core/meeting_selection.h"

#include "test_meetings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double now = 1700000000;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Meeting withSource(Meeting meeting, const char* source) {
    meeting.source = QString::fromLatin1(source);
    return meeting;
}

Meeting withLink(Meeting meeting, const char* link) {
    meeting.joinURL = QString::fromLatin1(link);
    return meeting;
}

Meeting withTitle(Meeting meeting, const QString& title) {
    meeting.title = title;
    return meeting;
}

QStringList ids(const QList<Meeting>& meetings) {
    QStringList result;
    for (const Meeting& meeting : meetings) {
        result.append(meeting.id);
    }
    return result;
}

TEST(MeetingSelection, IncludesVideoMeetingsManualOnesAndTheUsersChoices) {
    const Meeting plain = sampleMeeting(QStringLiteral("p"), now + 600, now + 1200);
    const Meeting video = withLink(plain, "https://acme.zoom.us/j/1");
    Meeting cancelledVideo = video;
    cancelledVideo.cancelled = true;
    Meeting allDay = plain;
    allDay.allDay = true;
    const QHash<QString, bool> on{{"p", true}};
    const QHash<QString, bool> off{{"p", false}};

    struct Case {
        const char* name;
        Meeting meeting;
        QHash<QString, bool> overrides;
        bool included;
    };
    const Case cases[] = {
        {"allowed video link", video, {}, true},
        {"switched off despite its video link", video, off, false},
        {"switched on without any link", plain, on, true},
        {"switched on but cancelled", cancelledVideo, on, false},
        {"switched on but all-day", allDay, on, false},
        {"an override for another meeting", plain, {{"other", true}}, false},
        {"manual without a link", withSource(plain, "manual"), {}, true},
        {"manual switched off", withSource(plain, "manual"), off, false},
        {"source spelled Manual", withSource(plain, "Manual"), {}, false},
        {"link on an unlisted host", withLink(plain, "https://meet.example.com/x"), {}, false},
        {"plain-web link to an allowed host", withLink(plain, "http://zoom.us/j/1"), {}, false},
        {"allowed link inside other text",
         withLink(plain, "Room: <https://whereby.com/r>"),
         {},
         true},
        {"no link", plain, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingSelection::includes(c.meeting, c.overrides), c.included);
    }
}

TEST(MeetingSelection, ScheduledMeansSelectedAndNotAcknowledged) {
    const Meeting video =
        withLink(sampleMeeting(QStringLiteral("v"), now + 600, now + 1200), "https://zoom.us/j/1");
    const Meeting plain = sampleMeeting(QStringLiteral("p"), now + 600, now + 1200);
    AlertRecord acknowledged;
    acknowledged.acknowledged = true;
    AlertRecord sent;
    sent.phoneSent = true;
    sent.shownAt = now;

    struct Case {
        const char* name;
        Meeting meeting;
        QHash<QString, bool> overrides;
        QHash<QString, AlertRecord> records;
        bool scheduled;
    };
    const Case cases[] = {
        {"selected, no record", video, {}, {}, true},
        {"selected, shown and sent but not acknowledged", video, {}, {{"v", sent}}, true},
        {"selected and acknowledged", video, {}, {{"v", acknowledged}}, false},
        {"another meeting acknowledged", video, {}, {{"p", acknowledged}}, true},
        {"not selected", plain, {}, {}, false},
        {"switched on", plain, {{"p", true}}, {}, true},
        {"switched on and acknowledged", plain, {{"p", true}}, {{"p", acknowledged}}, false},
        {"switched off", video, {{"v", false}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingSelection::isScheduled(c.meeting, c.overrides, c.records), c.scheduled);
    }
}

TEST(MeetingSelection, CandidatesMergeTheSourcesAndKeepUpcomingMeetings) {
    const Meeting local = sampleMeeting(QStringLiteral("shared"), now + 600, now + 1200);
    const Meeting savedTwin =
        withTitle(withSource(local, "mac"), QStringLiteral("Server copy of the same id"));
    const Meeting manualTwin =
        withTitle(withSource(local, "manual"), QStringLiteral("Manual copy of the same id"));
    const Meeting savedFromMac = withSource(sampleMeeting("m", now + 900, now + 1500), "mac");
    const Meeting savedOther = withSource(sampleMeeting("f", now + 300, now + 400), "fantastical");
    const Meeting manual = withSource(sampleMeeting("x", now + 60, now + 120), "manual");
    const Meeting tooOld = sampleMeeting(QStringLiteral("old"), now - 120.5, now + 600);
    const Meeting justStarted = sampleMeeting(QStringLiteral("grace"), now - 120, now + 600);
    const Meeting empty = sampleMeeting(QStringLiteral("empty"), now + 60, now + 60);

    struct Case {
        const char* name;
        QList<Meeting> local;
        QList<Meeting> saved;
        QList<Meeting> manual;
        bool fantasticalFresh;
        QStringList ids;
    };
    const Case cases[] = {
        {"fresh read drops the server's mac copy", {}, {savedFromMac, savedOther}, {}, true, {"f"}},
        {"stale read keeps it", {}, {savedFromMac, savedOther}, {}, false, {"f", "m"}},
        {"local, manual and saved meet, sorted by start",
         {local},
         {savedOther},
         {manual},
         true,
         {"x", "f", "shared"}},
        {"past, grace and empty meetings", {tooOld, justStarted, empty}, {}, {}, true, {"grace"}},
        {"nothing", {}, {}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            ids(MeetingSelection::candidates(c.local, c.saved, c.manual, c.fantasticalFresh, now)),
            c.ids);
    }

    // The first occurrence of an id wins: local before manual before saved.
    QList<Meeting> merged =
        MeetingSelection::candidates({local}, {savedTwin}, {manualTwin}, false, now);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first(), local);
    merged = MeetingSelection::candidates({}, {savedTwin}, {manualTwin}, false, now);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first(), manualTwin);

    // An ineligible first occurrence does not hide a later eligible one with the same id.
    Meeting cancelledLocal = local;
    cancelledLocal.cancelled = true;
    merged = MeetingSelection::candidates({cancelledLocal}, {savedTwin}, {}, false, now);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first(), savedTwin);
}

TEST(MeetingSelection, DeduplicatedCollapsesTheSameAppointmentSeenTwice) {
    const Meeting base = withLink(sampleMeeting("b", now + 600, now + 1200), "https://zoom.us/j/1");
    const Meeting variant = [&] {
        Meeting m = withTitle(base, QStringLiteral("  WEEKLY Sync \n"));
        m.id = QStringLiteral("a");
        m.end += 0.5;
        m.calendar = QStringLiteral("Other calendar");
        m.source = QStringLiteral("mac");
        return m;
    }();
    auto changed = [&](const std::function<void(Meeting&)>& change) {
        Meeting m = variant;
        change(m);
        return m;
    };

    struct Case {
        const char* name;
        QList<Meeting> meetings;
        QStringList ids;
    };
    const Case cases[] = {
        {"case, spaces and fractions differ: the smaller id stays", {base, variant}, {"a"}},
        {"white space of other scripts and line separators trimmed",
         {base, withTitle(variant, QString::fromUtf8("\u00a0\u3000weekly sync\u2028\t"))},
         {"a"}},
        {"start fractions differ: the earlier start stays",
         {base, changed([](Meeting& m) { m.start += 0.75; })},
         {"b"}},
        {"links differ by a trailing slash",
         {base, changed([](Meeting& m) { m.joinURL = QStringLiteral("https://zoom.us/j/1/"); })},
         {"a", "b"}},
        {"one link absent", {base, changed([](Meeting& m) { m.joinURL.reset(); })}, {"a", "b"}},
        {"another whole second", {base, changed([](Meeting& m) { m.end += 1; })}, {"a", "b"}},
        {"dotted capital I lower-cases fully",
         {withTitle(base, QString::fromUtf8("\u0130stanbul")),
          withTitle(variant, QString::fromUtf8("i\u0307stanbul"))},
         {"a"}},
        {"capital sharp s",
         {withTitle(base, "Stra\u1e9ee"), withTitle(variant, "stra\u00dfe")},
         {"a"}},
        {"canonically equivalent titles",
         {withTitle(base, QString::fromUtf8("Caf\u00e9")),
          withTitle(variant, QString::fromUtf8("cafe\u0301"))},
         {"a"}},
        {"dotless i is another letter",
         {withTitle(base, QString::fromUtf8("\u0131n")), withTitle(variant, "in")},
         {"a", "b"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(MeetingSelection::deduplicated(c.meetings)), c.ids);
    }
}

TEST(MeetingSelection, DeduplicatedSortsByStartThenId) {
    const QList<Meeting> meetings{
        withTitle(sampleMeeting("c", 30, 40), "three"),
        withTitle(sampleMeeting("b", 10, 20), "one"),
        withTitle(sampleMeeting("a", 30, 40), "two"),
        withTitle(sampleMeeting("d", -5, 20), "zero"),
        withTitle(sampleMeeting("\U0001F600", 10, 20), "astral"),
        withTitle(sampleMeeting("\uFF21", 10, 20), "full-width A"),
    };
    // Characters above U+FFFF sort after U+FF21, as by code point.
    EXPECT_EQ(ids(MeetingSelection::deduplicated(meetings)),
              (QStringList{"d", "b", "\uFF21", "\U0001F600", "a", "c"}));
}

// Each read after the first follows the one before it, as refreshes do.
TEST(MeetingSelection, ADeduplicationAnswersAsDeduplicatedForEveryRead) {
    const Meeting one = withTitle(sampleMeeting("b", now + 600, now + 1200), "Caf\u00e9");
    const Meeting twin = withTitle(sampleMeeting("a", now + 600, now + 1200), "caf\u00e9");
    const Meeting other = withTitle(sampleMeeting("c", now + 900, now + 1200), "Other");
    struct Read {
        const char* name;
        QList<Meeting> meetings;
    };
    const Read reads[] = {
        {"first", {one, other, twin}},
        {"the same meetings again", {one, other, twin}},
        // Equal by `==`: a remembered answer would still hold the old form.
        {"a title in decomposed form", {withTitle(one, "Cafe\u0301"), other, twin}},
        {"a start a second later",
         {one, other,
          [&] {
              Meeting m = twin;
              m.start += 1;
              return m;
          }()}},
        {"a meeting gone", {one, other}},
        {"none", {}},
        {"the first again", {one, other, twin}},
    };
    MeetingSelection::Deduplication deduplicate;
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        EXPECT_TRUE(Meeting::identical(deduplicate(read.meetings),
                                       MeetingSelection::deduplicated(read.meetings)));
    }
}

TEST(MeetingSelection, TimesWithoutWholeSecondsNeverFormAKey) {
    // Such times are refused before truncation: the meetings stay, none is taken for another's
    // duplicate, and a NaN start sorts last instead of breaking the sort.
    const Meeting huge = sampleMeeting(QStringLiteral("h"), 1e19, 2e19);
    const Meeting hugeTwin = sampleMeeting(QStringLiteral("i"), 1e19, 2e19);
    const Meeting nanStart = sampleMeeting(QStringLiteral("n"), nan, 100);
    const Meeting nanTwin = sampleMeeting(QStringLiteral("m"), nan, 100);
    const Meeting infiniteEnd =
        sampleMeeting(QStringLiteral("e"), 50, std::numeric_limits<double>::infinity());
    const Meeting ordinary = sampleMeeting(QStringLiteral("o"), 50, 60);
    EXPECT_EQ(ids(MeetingSelection::deduplicated(
                  {nanStart, huge, infiniteEnd, ordinary, nanTwin, hugeTwin})),
              (QStringList{"e", "o", "h", "i", "m", "n"}));

    // Eligible despite an end beyond any whole-second value: still a candidate.
    EXPECT_EQ(ids(MeetingSelection::candidates({infiniteEnd}, {}, {}, true, 0)),
              (QStringList{"e"}));
}


TEST(MeetingSelection, AnUploadHoldsTheScheduledMeetingsOfBothListsOnce) {
    const Meeting video = withLink(sampleMeeting(QStringLiteral("v"), now + 600, now + 1200),
                                   "https://acme.zoom.us/j/1");
    const Meeting plain = sampleMeeting(QStringLiteral("p"), now + 300, now + 900);
    const Meeting chosenPlain = sampleMeeting(QStringLiteral("c"), now + 100, now + 700);
    const Meeting declinedVideo = withLink(sampleMeeting(QStringLiteral("d"), now + 200, now + 800),
                                           "https://acme.zoom.us/j/2");
    const Meeting added =
        withSource(sampleMeeting(QStringLiteral("a"), now + 50, now + 650), "manual");
    // The same appointment read again under another id: kept once.
    const Meeting videoAgain = [&] {
        Meeting again = video;
        again.id = QStringLiteral("v2");
        return again;
    }();
    const QHash<QString, bool> overrides{{QStringLiteral("c"), true}, {QStringLiteral("d"), false}};
    EXPECT_EQ(ids(MeetingSelection::uploaded({video, plain, chosenPlain, declinedVideo},
                                             {added, videoAgain}, overrides)),
              (QStringList{"a", "c", "v"}));
    EXPECT_TRUE(MeetingSelection::uploaded({}, {}, overrides).isEmpty());
}

} // namespace
