#pragma once

#include "app/ui/dashboard/agenda_rules.h"
#include "app/ui/dashboard/meeting_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The agenda's days for views: one row per calendar day with its titles and its meetings as a
// list model of their own. When the same days come again, each day's meetings update in place so
// the rows on screen stay.
class AgendaDayList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the agenda")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        DayStartRole = Qt::UserRole + 1,
        // "Today", "Tomorrow", "Yesterday" or the weekday.
        TitleRole,
        // The abbreviated month and the day number in the user's locale ("Mar 14").
        DateLabelRole,
        MeetingsRole,
    };

    explicit AgendaDayList(QObject* parent = nullptr);

    // The rules for the meetings' status roles, handed to every day's list.
    void setStatusRules(MeetingListModel::MeetingTest scheduled,
                        MeetingListModel::MeetingTest acknowledged);
    void setDays(const QList<AgendaRules::Day>& days, double now);

    [[nodiscard]] int count() const { return int(m_days.size()); }
    [[nodiscard]] MeetingListModel* meetingsOf(int row) const { return m_lists.value(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        QDate date;
        double start = 0;
        QString title;
        QString dateLabel;
    };
    [[nodiscard]] static Row rowOf(const AgendaRules::Day& day, double now);

    QList<Row> m_days;
    QList<MeetingListModel*> m_lists;
    MeetingListModel::MeetingTest m_scheduled;
    MeetingListModel::MeetingTest m_acknowledged;
};
