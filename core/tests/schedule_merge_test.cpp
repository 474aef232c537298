/*
 * Checks how the server's list of meetings and the local one are combined, in three situations: a
 * plain merge, a merge while the server answers, and a fallback to the server's last copy when it
 * does not. Results are compared as ordered lists of titles, so a row checks both which copy
 * survived and where it was placed. Meetings are built with titles taken from their ids, and a
 * copy is given another title when the test must tell it from its twin.
 */
#include "core/schedule_merge.h"

#include "test_meetings.h"

#include <gtest/gtest.h>

namespace {

constexpr double now = 1700000000;

// A meeting with an allowed video link (on the schedule unless switched off).
Meeting video(const char* id, double start, const char* source = "fantastical") {
    // Meetings built here last half an hour and share one link, so two of them with the same start
    // differ only in id, title and possibly source.
    Meeting meeting = sampleMeeting(QString::fromLatin1(id), start, start + 1800);
    meeting.title = QStringLiteral("Meeting %1").arg(QString::fromLatin1(id));
    meeting.joinURL = QStringLiteral("https://zoom.us/j/5550100200");
    meeting.source = QString::fromLatin1(source);
    return meeting;
}

// Works on its own copy and keeps the id, so the result is a second version of the same meeting
// that only its title gives away.
Meeting retitled(Meeting meeting, const char* title) {
    meeting.title = QString::fromLatin1(title);
    return meeting;
}

QStringList titles(const QList<Meeting>& meetings) {
    QStringList result;
    for (const Meeting& meeting : meetings)
        result.append(meeting.title);
    return result;
}

TEST(ScheduleMerge, LocalMeetingsReplaceTheServersInPlaceAndTheRestFollow) {
    const Meeting a = video("a", now + 600);
    const Meeting b = video("b", now + 900);
    const Meeting c = video("c", now + 1200);
    struct Case {
        const char* name;
        QList<Meeting> server;
        QList<Meeting> local;
        QStringList titles;
    };
    // In the mixed row the server sends a and b, and the local list is c and a. The local a takes
    // the first place, b stays second, and c, unknown to the server, goes to the end. Duplicates
    // within one list resolve in opposite ways: the server's first copy stays, but a later local
    // copy replaces an earlier one.
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"server only", {a, b}, {}, {"Meeting a", "Meeting b"}},
        {"local only", {}, {b, a}, {"Meeting b", "Meeting a"}},
        {"a local copy takes the server's place",
         {retitled(a, "Old a"), b},
         {c, a},
         {"Meeting a", "Meeting b", "Meeting c"}},
        {"the first of two server copies wins",
         {retitled(a, "First"), retitled(a, "Second")},
         {},
         {"First"}},
        {"the last of two local copies wins",
         {},
         {retitled(a, "First"), retitled(a, "Second")},
         {"Second"}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(titles(ScheduleMerge::merged(row.server, row.local)), row.titles) << row.name;
}

TEST(ScheduleMerge, WithTheServerItsCopiesOfAMacsMeetingsAndTheSwitchedOffOnesStayOut) {
    const Meeting local = video("local", now + 600);
    const Meeting phone = video("phone", now + 900, "google");
    const Meeting fromAMac = video("mac", now + 1200, "mac");
    // False switches a meeting off. The other rows pass no overrides, and a meeting without an
    // entry stays on the schedule.
    const QHash<QString, bool> phoneOff{{QStringLiteral("phone"), false}};
    struct Case {
        const char* name;
        QList<Meeting> server;
        QHash<QString, bool> overrides;
        QStringList titles;
    };
    // The local list is the same single meeting in each row, so "Meeting local" is expected
    // throughout and the rows differ in what the server may add.
    const Case cases[] = {
        {"the server's copy of a local meeting is old",
         {retitled(local, "Stale"), phone},
         {},
         {"Meeting local", "Meeting phone"}},
        {"a Mac's meetings come from the Mac", {fromAMac}, {}, {"Meeting local"}},
        {"switched off", {phone}, phoneOff, {"Meeting local"}},
        {"a duplicate under another id is dropped",
         {[&] {
             // Only the id changes, so matching by id alone would keep both, and the title would
             // appear twice.
             Meeting copy = local;
             copy.id = QStringLiteral("copy");
             return copy;
         }()},
         {},
         {"Meeting local"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles(ScheduleMerge::withServer(c.server, {local}, c.overrides)), c.titles)
            << c.name;
    }
}

TEST(ScheduleMerge, WithoutTheServerItsLastCopyStandsInOrderedByStart) {
    // The starts are spread so that order reveals sorting: phone at 300 seconds, local at 600, mac
    // at 1200. The fourth meeting starts together with the local one to test a tie.
    const Meeting local = video("local", now + 600);
    const Meeting phone = video("phone", now + 300, "google");
    const Meeting fromAMac = video("mac", now + 1200, "mac");
    const Meeting sameStart = video("same", now + 600, "google");
    struct Case {
        const char* name;
        QList<Meeting> server;
        QHash<QString, bool> overrides;
        bool fantasticalConnected;
        QStringList titles;
    };
    // The first two rows have the same input and differ only in the connection flag, which alone
    // decides whether the meeting with source "mac" appears. In the tie at 600 seconds the
    // server's meeting must stay ahead, so the ordering has to be stable with the server's
    // meetings placed first.
    const Case cases[] = {
        {"a Mac's meetings stay out while Fantastical is read here",
         {fromAMac, phone},
         {},
         true,
         {"Meeting phone", "Meeting local"}},
        {"and stand in while it cannot be",
         {fromAMac, phone},
         {},
         false,
         {"Meeting phone", "Meeting local", "Meeting mac"}},
        {"switched off", {phone}, {{QStringLiteral("phone"), false}}, true, {"Meeting local"}},
        {"the local copy wins", {retitled(local, "Stale")}, {}, true, {"Meeting local"}},
        {"equal starts keep the server's first",
         {sameStart},
         {},
         true,
         {"Meeting same", "Meeting local"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            titles(ScheduleMerge::fallback(c.server, {local}, c.overrides, c.fantasticalConnected)),
            c.titles)
            << c.name;
    }
}

} // namespace
