/*
 * Presents a list of meetings to views, with two status flags per row worked out by replaceable
 * rules. m_status runs parallel to m_meetings, and both change together so that data can index
 * them with the same row. setMeetings either resets the model or updates rows in place;
 * refreshStatus re-evaluates the flags alone when the rules are replaced.
 */
#include "app/ui/dashboard/meeting_list_model.h"

MeetingListModel::MeetingListModel(QObject* parent) : QAbstractListModel(parent) {}

void MeetingListModel::setStatusRules(MeetingTest scheduled, MeetingTest acknowledged) {
    m_scheduled = std::move(scheduled);
    m_acknowledged = std::move(acknowledged);
    refreshStatus();
}

MeetingListModel::Status MeetingListModel::statusOf(const Meeting& meeting) const {
    // A rule that has not been set counts as false.
    return {m_scheduled && m_scheduled(meeting), m_acknowledged && m_acknowledged(meeting)};
}

bool MeetingListModel::sameRows(const QList<Meeting>& meetings) const {
    if (meetings.size() != m_meetings.size())
        return false;
    for (qsizetype row = 0; row < meetings.size(); ++row) {
        // Position counts as well as id: going from a, b to b, a is another set and causes a
        // reset.
        if (meetings[row].id != m_meetings[row].id)
            return false;
    }
    return true;
}

void MeetingListModel::setMeetings(QList<Meeting> meetings) {
    if (!sameRows(meetings)) {
        // Another set of meetings: views rebuild their delegates once.
        const bool countMoves = meetings.size() != m_meetings.size();
        beginResetModel();
        m_meetings = std::move(meetings);
        // The flags are rebuilt inside the reset, so no view reads a row whose status is absent.
        m_status.clear();
        m_status.reserve(m_meetings.size());
        for (const Meeting& meeting : std::as_const(m_meetings))
            m_status.append(statusOf(meeting));
        endResetModel();
        if (countMoves)
            Q_EMIT countChanged();
        return;
    }
    // The same meetings in the same order: delegates stay, only changed rows are announced.
    for (qsizetype row = 0; row < meetings.size(); ++row) {
        // Status and comparison come before the move, which leaves the incoming meeting unusable.
        // The status is compared too, because a rule's answer can change while the meeting itself
        // stays equal.
        const Status status = statusOf(meetings[row]);
        const bool changed = !(meetings[row] == m_meetings[row]) || status != m_status[row];
        m_meetings[row] = std::move(meetings[row]);
        m_status[row] = status;
        if (changed)
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
}

void MeetingListModel::refreshStatus() {
    for (qsizetype row = 0; row < m_meetings.size(); ++row) {
        const Status status = statusOf(m_meetings[row]);
        if (status == m_status[row])
            continue;
        m_status[row] = status;
        // Naming the two roles lets views leave their other bindings alone.
        Q_EMIT dataChanged(index(int(row)), index(int(row)), {ScheduledRole, AcknowledgedRole});
    }
}

int MeetingListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, which is a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant MeetingListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid, out-of-range and foreign indexes before both lists are read by row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Meeting& meeting = m_meetings[index.row()];
    switch (role) {
    case IdRole:
        return meeting.id;
    case TitleRole:
        return meeting.title;
    case StartRole:
        return meeting.start;
    case EndRole:
        return meeting.end;
    case CalendarRole:
        return meeting.calendar;
    case JoinURLRole:
        // Views read a missing link as empty text.
        return meeting.joinURL.value_or(QString());
    case SourceRole:
        return meeting.source;
    case ScheduledRole:
        return m_status[index.row()].scheduled;
    case AcknowledgedRole:
        return m_status[index.row()].acknowledged;
    default:
        return {};
    }
}

QHash<int, QByteArray> MeetingListModel::roleNames() const {
    // QML delegates bind to these names, so renaming one breaks them without a compile error here.
    return {
        {IdRole, "id"},         {TitleRole, "title"},         {StartRole, "start"},
        {EndRole, "end"},       {CalendarRole, "calendar"},   {JoinURLRole, "joinURL"},
        {SourceRole, "source"}, {ScheduledRole, "scheduled"}, {AcknowledgedRole, "acknowledged"},
    };
}
