/*
 * Each setter stores its value, announces the change and calls recompute, which reads the clock,
 * lists and records from the model afresh and passes the results to the day list and the hero
 * list. The model's signals and the timer lead to the same function, so nothing is patched
 * incrementally. The timer runs only while a model is set.
 */
#include "app/ui/dashboard/agenda_model.h"

#include "app/ui/dashboard/agenda_rules.h"

AgendaModel::AgendaModel(QObject* parent) : QObject(parent) {
    m_timer.setInterval(refreshInterval);
    connect(&m_timer, &QTimer::timeout, this, &AgendaModel::recompute);
}

void AgendaModel::setModel(AppModel* model) {
    if (m_model == model)
        return;
    // A replaced model may live on, and without this its signals would still trigger recompute
    // here.
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    if (m_model) {
        // Both rules look up m_model at each call instead of capturing the model, and the null
        // test covers a QPointer cleared by the model's destruction.
        const auto scheduled = [this](const Meeting& meeting) {
            return m_model && m_model->isScheduled(meeting);
        };
        const auto acknowledged = [this](const Meeting& meeting) {
            return m_model && m_model->records().value(meeting.id).acknowledged;
        };
        m_days.setStatusRules(scheduled, acknowledged);
        m_hero.setStatusRules(scheduled, acknowledged);
        // Every input of the agenda: the lists, the choices and records behind the schedule, the
        // range.
        for (const auto signal :
             {&AppModel::meetingsChanged, &AppModel::calendarEventsChanged,
              &AppModel::scheduledMeetingsChanged, &AppModel::upcomingHoursChanged})
            connect(m_model, signal, this, &AgendaModel::recompute);
        m_timer.start();
    } else {
        m_timer.stop();
    }
    Q_EMIT modelChanged();
    recompute();
}

void AgendaModel::setBrowse(bool browse) {
    if (m_browse == browse)
        return;
    m_browse = browse;
    Q_EMIT browseChanged();
    recompute();
}

void AgendaModel::setSearch(const QString& search) {
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT searchChanged();
    recompute();
}

void AgendaModel::recompute() {
    if (!m_model)
        return;
    // Read once, so that the filter and the day list work with the same instant.
    m_now = m_model->currentTime();
    const AgendaRules::Agenda agenda = AgendaRules::build(
        m_browse ? m_model->calendarEvents() : m_model->meetings(), m_browse, m_now,
        m_model->upcomingHours(), m_search, m_model->selectionOverrides(), m_model->records());
    m_days.setDays(agenda.days, m_now);
    m_hero.setMeetings(agenda.hero ? QList<Meeting>{*agenda.hero} : QList<Meeting>{});
    // Judged after filtering, so a search that matches nothing also counts as empty.
    m_empty = agenda.candidates.isEmpty();
    Q_EMIT recomputed();
}
