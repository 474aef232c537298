/*
 * Keeps the input of a meeting being added and passes it to the model. Setters return early on an
 * unchanged value, so `valid` is re-read only after a real change; save() starts addTo(), which
 * ends in `saved`.
 */
#include "app/ui/dashboard/new_meeting_form.h"

#include <QPointer>

void NewMeetingForm::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT changed();
}

void NewMeetingForm::setStart(double start) {
    if (m_start == start)
        return;
    m_start = start;
    Q_EMIT changed();
}

void NewMeetingForm::setDuration(int minutes) {
    if (m_duration == minutes)
        return;
    m_duration = minutes;
    Q_EMIT changed();
}

void NewMeetingForm::setLink(const QString& link) {
    if (m_link == link)
        return;
    m_link = link;
    Q_EMIT changed();
}

void NewMeetingForm::setNow(double now) {
    if (m_now == now)
        return;
    m_now = now;
    Q_EMIT changed();
}

void NewMeetingForm::save(AppModel* model) {
    if (!model || m_saving || !valid())
        return;
    m_saving = true;
    Q_EMIT savingChanged();
    addTo(model);
}

QCoro::Task<> NewMeetingForm::addTo(QPointer<AppModel> model) {
    // Taken before the await: if the form is deleted during it, `this` dangles while this pointer
    // turns null.
    const QPointer<NewMeetingForm> self(this);
    co_await model->addMeeting(m_title, m_start, m_duration, m_link);
    // The sheet may have gone while the model worked.
    if (self)
        Q_EMIT self->saved();
}
