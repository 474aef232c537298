#pragma once

#include "app/model/app_model.h"
#include "app/ui/dashboard/agenda_day_list.h"
#include "app/ui/dashboard/meeting_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The agenda's content for one view: the day-grouped candidates and the next alert, recomputed
// from the model every 30 seconds and whenever the model, the mode, the range or the search
// change, but only while `active` (the view is shown): a hidden window recomputes nothing, and
// catches up once when it shows again. `now` is the instant of the last recomputation, read from
// the model's clock.
class AgendaModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Agenda)
    Q_PROPERTY(AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    // Calendar events instead of the alert schedule.
    Q_PROPERTY(bool browse READ browse WRITE setBrowse NOTIFY browseChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(double now READ now NOTIFY recomputed)
    Q_PROPERTY(bool empty READ empty NOTIFY recomputed)
    Q_PROPERTY(AgendaDayList* days READ days CONSTANT)
    // The next alert as a list of none or one meeting.
    Q_PROPERTY(MeetingListModel* hero READ hero CONSTANT)

public:
    static constexpr int refreshInterval = 30'000;

    explicit AgendaModel(QObject* parent = nullptr);

    AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    bool browse() const { return m_browse; }
    void setBrowse(bool browse);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    bool active() const { return m_active; }
    void setActive(bool active);
    double now() const { return m_now; }
    bool empty() const { return m_empty; }
    AgendaDayList* days() { return &m_days; }
    MeetingListModel* hero() { return &m_hero; }

    Q_INVOKABLE void recompute();

Q_SIGNALS:
    void modelChanged();
    void browseChanged();
    void searchChanged();
    void activeChanged();
    void recomputed();

private:
    // What the model's change signals and the timer call: a recomputation, or while inactive a
    // note to make one later.
    void inputsChanged();
    void updateTimer();

    QPointer<AppModel> m_model;
    bool m_browse = false;
    QString m_search;
    bool m_active = true;
    // Something changed while inactive.
    bool m_stale = false;
    double m_now = 0;
    bool m_empty = true;
    AgendaDayList m_days;
    MeetingListModel m_hero;
    QTimer m_timer;
};
