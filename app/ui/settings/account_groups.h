#pragma once

#include "core/calendar_option.h"

#include <QList>
#include <QLocale>
#include <QString>

// The calendars of one account, as the settings screen lists them.
struct AccountGroup {
    QString account;
    QList<CalendarOption> calendars;

    bool operator==(const AccountGroup&) const = default;
};

// Groups `calendars` by account, each group keeping the calendars in the given order, the groups
// ordered by account name as `locale` sorts text, ignoring case.
[[nodiscard]] QList<AccountGroup> accountGroups(const QList<CalendarOption>& calendars,
                                                const QLocale& locale = QLocale());
