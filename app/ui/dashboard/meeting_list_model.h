#pragma once

#include "core/meeting.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A list of meetings for views, one row per meeting with named roles, so delegates declare the
// fields they read as required properties. Replacing the list with the same meetings in the same
// order updates only the rows that changed; `scheduled` and `acknowledged` come from the owner's
// rules and are re-read by `refreshStatus()`.
class MeetingListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the model or a view's logic")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        StartRole,
        EndRole,
        CalendarRole,
        JoinURLRole,
        SourceRole,
        ScheduledRole,
        AcknowledgedRole,
    };
    Q_ENUM(Role)

    using MeetingTest = std::function<bool(const Meeting&)>;

    explicit MeetingListModel(QObject* parent = nullptr);

    // The rules behind the two status roles; both read false until set.
    void setStatusRules(MeetingTest scheduled, MeetingTest acknowledged);

    [[nodiscard]] const QList<Meeting>& meetings() const { return m_meetings; }
    void setMeetings(QList<Meeting> meetings);
    // The status rules' inputs changed: re-reads them and announces the rows whose answer moved.
    void refreshStatus();

    [[nodiscard]] int count() const { return int(m_meetings.size()); }
    // The meeting in `row`; rows out of range give an empty meeting.
    [[nodiscard]] Meeting at(int row) const { return m_meetings.value(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Status {
        bool scheduled = false;
        bool acknowledged = false;
        bool operator==(const Status&) const = default;
    };
    [[nodiscard]] Status statusOf(const Meeting& meeting) const;
    [[nodiscard]] bool sameRows(const QList<Meeting>& meetings) const;

    QList<Meeting> m_meetings;
    QList<Status> m_status;
    MeetingTest m_scheduled;
    MeetingTest m_acknowledged;
};
