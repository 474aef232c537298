/*
 * Turns changes of model, mode, search and visibility into refreshed day and hero lists. Setters
 * and the model's signals meet in inputsChanged, which runs recompute while active and otherwise
 * sets a stale flag for setActive to settle. recompute passes the model's data through
 * AgendaRules::build and hands the result to the two list models, which stay the same objects
 * throughout.
 */
#include "app/ui/dashboard/agenda_model.h"

#include "app/ui/dashboard/agenda_rules.h"

AgendaModel::AgendaModel(QObject* parent) : QObject(parent) {
    m_timer.setInterval(refreshInterval);
    connect(&m_timer, &QTimer::timeout, this, &AgendaModel::inputsChanged);
}

void AgendaModel::setModel(AppModel* model) {
    if (m_model == model)
        return;
    // The former model's connections go first, or its later changes would still trigger
    // recomputations here.
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    if (m_model) {
        // The rules look up m_model on each call; it is a QPointer, so once the model is destroyed
        // they answer false.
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
            connect(m_model, signal, this, &AgendaModel::inputsChanged);
    }
    updateTimer();
    Q_EMIT modelChanged();
    inputsChanged();
}

void AgendaModel::setBrowse(bool browse) {
    if (m_browse == browse)
        return;
    m_browse = browse;
    Q_EMIT browseChanged();
    inputsChanged();
}

void AgendaModel::setSearch(const QString& search) {
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT searchChanged();
    inputsChanged();
}

void AgendaModel::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    updateTimer();
    Q_EMIT activeChanged();
    // Ten changes while inactive leave one flag and so cost one recomputation here.
    if (m_active && m_stale)
        recompute();
}

void AgendaModel::updateTimer() {
    if (m_model && m_active)
        m_timer.start();
    else
        m_timer.stop();
}

void AgendaModel::inputsChanged() {
    if (m_active)
        recompute();
    else
        m_stale = true;
}

void AgendaModel::recompute() {
    if (!m_model)
        return;
    m_stale = false;
    // One clock reading serves the whole run, so the filter, the day titles and `now` agree.
    m_now = m_model->currentTime();
    const AgendaRules::Agenda agenda = AgendaRules::build(
        m_browse ? m_model->calendarEvents() : m_model->meetings(), m_browse, m_now,
        m_model->upcomingHours(), m_search, m_model->selectionOverrides(), m_model->records());
    m_days.setDays(agenda.days, m_now);
    m_hero.setMeetings(agenda.hero ? QList<Meeting>{*agenda.hero} : QList<Meeting>{});
    m_empty = agenda.candidates.isEmpty();
    // Emitted last, so bindings on `now` and `empty` read values that match the lists.
    Q_EMIT recomputed();
}
