/*
 * Puts a model in preview mode into a connected, freshly refreshed state without reading a source
 * or calling the server. The given meeting joins those already in the model; the full list becomes
 * the calendar events, and the default selection then narrows it to the schedule. Outside preview
 * mode nothing happens.
 */
#include "app/model/app_model.h"

#include "app/model/model_texts.h"
#include "app/model/property_update.h"
#include "core/meeting_selection.h"

void AppModel::showSyntheticState(QList<CalendarOption> calendars, const Meeting& extra) {
    if (!m_preview)
        return;
    const double current = now();
    updateProperty(this, m_fantasticalConnected, true, &AppModel::fantasticalConnectedChanged);
    updateProperty(this, m_fantasticalStatus, ModelTexts::fantasticalConnected,
                   &AppModel::fantasticalStatusChanged);
    updateProperty(this, m_cloudStatus, ModelTexts::connected, &AppModel::cloudStatusChanged);
    setLastRefresh(current);
    updateProperty(this, m_calendars, std::move(calendars), &AppModel::calendarsChanged);
    QList<Meeting> meetings = m_meetings;
    meetings.append(extra);
    setMeetings(meetings);
    setLastSuccessfulRead(current);
    updateProperty(this, m_scheduleSynced, true, &AppModel::scheduleSyncedChanged);
    updateProperty(this, m_freshCalendarEventCount, int(meetings.size()),
                   &AppModel::freshCalendarEventCountChanged);
    setCalendarEvents(meetings);

    QList<Meeting> selected;
    for (const Meeting& meeting : std::as_const(meetings)) {
        // Empty overrides: the user's own choices are left out, so a meeting is kept or dropped by
        // the default rule alone.
        if (MeetingSelection::includes(meeting, {}))
            selected.append(meeting);
    }
    setMeetings(std::move(selected));
}
