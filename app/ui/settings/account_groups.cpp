/*
 * Collects calendars into one group per account in a single pass, then sorts the groups by account
 * name and leaves the calendars inside them in order.
 */
#include "app/ui/settings/account_groups.h"

#include <QCollator>

#include <algorithm>

QList<AccountGroup> accountGroups(const QList<CalendarOption>& calendars, const QLocale& locale) {
    QList<AccountGroup> groups;
    for (const CalendarOption& calendar : calendars) {
        // Accounts match exactly here, so "Work" and "work" form two groups, although the sort
        // below holds them equal.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const AccountGroup& g) {
            return g.account == calendar.account;
        });
        if (group == groups.end())
            groups.append({calendar.account, {calendar}});
        else
            group->calendars.append(calendar);
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so accounts the collator holds equal keep the order they first appeared in.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const AccountGroup& a, const AccountGroup& b) {
                         return collator.compare(a.account, b.account) < 0;
                     });
    return groups;
}
