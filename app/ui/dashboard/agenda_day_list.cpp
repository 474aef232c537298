/*
 * Keeps two parallel lists, a display row and a meeting model for each day, where index i means
 * the same day in both. setDays compares the incoming dates with the current ones: equal dates in
 * equal order update the existing models in place, and anything else rebuilds both lists inside a
 * model reset.
 */
#include "app/ui/dashboard/agenda_day_list.h"

#include "app/ui/dashboard/agenda_text.h"
#include "app/ui/meeting_format.h"

AgendaDayList::AgendaDayList(QObject* parent) : QAbstractListModel(parent) {}

void AgendaDayList::setStatusRules(MeetingListModel::MeetingTest scheduled,
                                   MeetingListModel::MeetingTest acknowledged) {
    // Stored as well as handed out, because setDays gives these rules to the lists it creates
    // later.
    m_scheduled = std::move(scheduled);
    m_acknowledged = std::move(acknowledged);
    for (MeetingListModel* list : std::as_const(m_lists))
        list->setStatusRules(m_scheduled, m_acknowledged);
}

AgendaDayList::Row AgendaDayList::rowOf(const AgendaRules::Day& day, double now) {
    return {day.date, day.start, MeetingFormat::dayTitle(day.start, now),
            AgendaText::monthDay(day.start)};
}

void AgendaDayList::setDays(const QList<AgendaRules::Day>& days, double now) {
    bool sameDays = days.size() == m_days.size();
    for (qsizetype i = 0; sameDays && i < days.size(); ++i)
        sameDays = days[i].date == m_days[i].date;

    // Two empty lists also count as the same days, so nothing is emitted for them. Going from
    // Monday and Tuesday to Tuesday and Wednesday does reset, although Tuesday is in both.
    if (sameDays) {
        for (qsizetype i = 0; i < days.size(); ++i) {
            const Row row = rowOf(days[i], now);
            // The title moves at midnight ("Tomorrow" becomes "Today").
            if (row.title != m_days[i].title) {
                m_days[i] = row;
                Q_EMIT dataChanged(index(int(i)), index(int(i)), {TitleRole});
            }
            m_lists[i]->setMeetings(days[i].meetings);
        }
        return;
    }

    // Taken before m_days is cleared and refilled, after which the old size is gone.
    const bool countMoves = days.size() != m_days.size();
    beginResetModel();
    // The old lists may still be read by delegates that go away with the reset.
    for (MeetingListModel* list : std::as_const(m_lists))
        list->deleteLater();
    m_days.clear();
    m_lists.clear();
    for (const AgendaRules::Day& day : days) {
        m_days.append(rowOf(day, now));
        auto* list = new MeetingListModel(this);
        list->setStatusRules(m_scheduled, m_acknowledged);
        list->setMeetings(day.meetings);
        m_lists.append(list);
    }
    endResetModel();
    if (countMoves)
        Q_EMIT countChanged();
}

int AgendaDayList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant AgendaDayList::data(const QModelIndex& index, int role) const {
    // Rejects rows out of range and indexes of other models, so the list accesses below stay
    // within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_days[index.row()];
    switch (role) {
    case DayStartRole:
        return row.start;
    case TitleRole:
        return row.title;
    case DateLabelRole:
        return row.dateLabel;
    case MeetingsRole:
        return QVariant::fromValue<QObject*>(m_lists[index.row()]);
    default:
        return {};
    }
}

QHash<int, QByteArray> AgendaDayList::roleNames() const {
    return {
        {DayStartRole, "dayStart"},
        {TitleRole, "title"},
        {DateLabelRole, "dateLabel"},
        {MeetingsRole, "meetings"},
    };
}
