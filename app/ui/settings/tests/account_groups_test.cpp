/*
 * Checks how a flat list of calendars becomes groups by account: the groups are sorted by account
 * name under a given locale, while the calendars inside a group keep the order of the input. One
 * helper builds a calendar from an id and an account, and the other reduces the groups to their
 * account names for the cases that look at group order alone.
 */
#include "app/ui/settings/account_groups.h"

#include <gtest/gtest.h>

namespace {

CalendarOption calendar(const char* id, const char* account) {
    // The name is the id in upper case, so "b" becomes {"b", "B", account}. The account is read as
    // UTF-8 because one case uses a non-ASCII letter.
    return {QString::fromLatin1(id), QString::fromLatin1(id).toUpper(), QString::fromUtf8(account)};
}

QStringList accountsOf(const QList<AccountGroup>& groups) {
    QStringList accounts;
    for (const AccountGroup& group : groups)
        accounts.append(group.account);
    return accounts;
}

} // namespace

TEST(AccountGroups, KeepTheModelsOrderInsideEachAccount) {
    const QList<AccountGroup> groups =
        accountGroups({calendar("b", "Work"), calendar("a", "Home"), calendar("c", "Work")},
                      QLocale(QLocale::English));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0], (AccountGroup{"Home", {calendar("a", "Home")}}));
    EXPECT_EQ(groups[1], (AccountGroup{"Work", {calendar("b", "Work"), calendar("c", "Work")}}));
}

TEST(AccountGroups, SortAccountsIgnoringCaseAsTheLocaleDoes) {
    struct Case {
        QLocale locale;
        QStringList expected;
    };
    const QList<CalendarOption> calendars{calendar("1", "zeta"), calendar("2", "Östra"),
                                          calendar("3", "alpha"), calendar("4", "Beta"),
                                          calendar("5", "Omega")};
    const Case cases[] = {
        // German sorts Ö with O; Swedish puts it after Z.
        {QLocale(QLocale::German, QLocale::Germany), {"alpha", "Beta", "Omega", "Östra", "zeta"}},
        {QLocale(QLocale::Swedish, QLocale::Sweden), {"alpha", "Beta", "Omega", "zeta", "Östra"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(accountsOf(accountGroups(calendars, c.locale)), c.expected);
    }
}

// The two spellings tie when case is ignored, so input order has to decide between them without
// merging their groups.
TEST(AccountGroups, AccountsDifferingOnlyInCaseStayApartInFirstSeenOrder) {
    const QList<AccountGroup> groups =
        accountGroups({calendar("1", "iCloud"), calendar("2", "icloud"), calendar("3", "Local")},
                      QLocale(QLocale::English));
    EXPECT_EQ(accountsOf(groups), (QStringList{"iCloud", "icloud", "Local"}));
}
