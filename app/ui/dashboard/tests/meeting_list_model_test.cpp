/*
 * Exercises MeetingListModel through the roles a view would read. One test loads two rows with two
 * status callbacks, changes the data behind a callback and asks for a refresh. The other replaces
 * the list several times and counts the signals. Between them they pin that a change in place is
 * announced for its row alone, while a new order or length resets the model.
 */
#include "app/ui/dashboard/meeting_list_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Meetings built here differ only in id and title, so a test that passes a new title changes
// exactly one field.
Meeting meeting(const QString& id, const QString& title) {
    Meeting m;
    m.id = id;
    m.title = title;
    m.start = 1000;
    m.end = 2800;
    m.calendar = QStringLiteral("Work");
    m.source = QStringLiteral("manual");
    return m;
}

// The lookup goes from name to role number; a name the model lacks yields 0, which is
// Qt::DisplayRole, not an error.
QVariant role(const MeetingListModel& list, int row, const QByteArray& name) {
    return list.data(list.index(row), list.roleNames().key(name));
}

TEST(MeetingListModelTest, RowsCarryTheMeetingsFieldsAndStatus) {
    MeetingListModel list;
    QSet<QString> scheduled{"a"};
    // The first rule captures the set by reference, so a later change to the set is seen without
    // installing the rules again.
    list.setStatusRules([&](const Meeting& m) { return scheduled.contains(m.id); },
                        [](const Meeting& m) { return m.id == "b"; });
    Meeting a = meeting("a", "Standup");
    a.joinURL = QStringLiteral("https://zoom.us/j/1");
    list.setMeetings({a, meeting("b", "Lunch")});

    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(role(list, 0, "id").toString(), "a");
    EXPECT_EQ(role(list, 0, "title").toString(), "Standup");
    EXPECT_EQ(role(list, 0, "start").toDouble(), 1000);
    EXPECT_EQ(role(list, 0, "end").toDouble(), 2800);
    EXPECT_EQ(role(list, 0, "calendar").toString(), "Work");
    EXPECT_EQ(role(list, 0, "joinURL").toString(), "https://zoom.us/j/1");
    EXPECT_EQ(role(list, 1, "joinURL").toString(), "");
    EXPECT_EQ(role(list, 0, "source").toString(), "manual");
    EXPECT_TRUE(role(list, 0, "scheduled").toBool());
    EXPECT_FALSE(role(list, 0, "acknowledged").toBool());
    EXPECT_FALSE(role(list, 1, "scheduled").toBool());
    EXPECT_TRUE(role(list, 1, "acknowledged").toBool());

    // The rules' inputs change: only the row whose answer moved is announced.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    // Row 0 was scheduled already and row 1 turns from false to true, hence one signal.
    scheduled = {"a", "b"};
    list.refreshStatus();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_TRUE(role(list, 1, "scheduled").toBool());
}

TEST(MeetingListModelTest, TheSameMeetingsUpdateRowsInsteadOfResetting) {
    MeetingListModel list;
    list.setMeetings({meeting("a", "Standup"), meeting("b", "Lunch")});
    // The spies start after the first load, so its signals are not counted.
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy count(&list, &MeetingListModel::countChanged);

    list.setMeetings({meeting("a", "Standup"), meeting("b", "Long lunch")});
    EXPECT_EQ(reset.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(role(list, 1, "title").toString(), "Long lunch");

    // The same two meetings in swapped rows cause a reset, but the count stays 2 and countChanged
    // stays silent.
    list.setMeetings({meeting("b", "Long lunch"), meeting("a", "Standup")});
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(count.size(), 0);
    // Spy totals accumulate: this is the second reset, and the first change of count, from 2 to 1.
    list.setMeetings({meeting("a", "Standup")});
    EXPECT_EQ(reset.size(), 2);
    EXPECT_EQ(count.size(), 1);
    EXPECT_EQ(list.count(), 1);
}

} // namespace
