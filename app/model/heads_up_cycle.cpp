/*
 * Each pass picks the first due meeting in list order that is not snoozed and shows it, or
 * withdraws the notice when there is none. What was shown and snoozed carries over between passes.
 * A snooze answer changes both, so the next pass can pick another meeting.
 */
#include "app/model/heads_up_cycle.h"

#include "core/heads_up_policy.h"

HeadsUpCycle::HeadsUpCycle(std::unique_ptr<HeadsUpNotice> notice,
                           std::function<void(QString id)> joined)
    : m_notice(std::move(notice)), m_joined(std::move(joined)) {}

void HeadsUpCycle::pass(const QList<Meeting>& scheduled, const QHash<QString, AlertRecord>& records,
                        double now, double lead, int minutes) {
    if (!m_notice)
        return;
    const Meeting* due = nullptr;
    QSet<QString> stillSnoozed;
    for (const Meeting& meeting : scheduled) {
        if (!HeadsUpPolicy::due(meeting, now, lead, minutes, records.value(meeting.id)))
            continue;
        if (m_snoozed.contains(meeting.id))
            stillSnoozed.insert(meeting.id);
        else if (!due)
            due = &meeting;
    }
    // A snoozed heads-up is remembered only while it would be due.
    m_snoozed = std::move(stillSnoozed);
    if (!due) {
        withdraw();
        return;
    }
    // Spares an unchanged meeting a repeated show at every pass.
    if (m_shown && m_shown->identical(*due))
        return;
    m_shown = *due;
    // The notice is the cycle's own and goes with it, answers included.
    m_notice->show(
        *due, [this, id = due->id] { m_joined(id); },
        [this, id = due->id] {
            // Without this the next pass, finding `m_shown` empty, would show the same meeting
            // again.
            m_snoozed.insert(id);
            withdraw();
        });
}

void HeadsUpCycle::withdraw() {
    if (!m_notice || !m_shown)
        return;
    m_shown.reset();
    m_notice->withdraw();
}
