/*
 * Fills the model with made-up state for a preview instead of reading calendars or a server. Both
 * methods do nothing unless m_preview is set, and refresh() returns at once in that mode, so no
 * read overwrites what they put in. One shows a connected setup with meetings, the other the state
 * just after a first read that brought none. Each takes the time once, so the last refresh and the
 * last successful read agree.
 */
#include "app/model/app_model.h"

#include "app/model/model_texts.h"
#include "app/model/property_update.h"
#include "core/meeting_selection.h"

void AppModel::showSyntheticState(QList<CalendarOption> calendars, const Meeting& extra,
                                  QStringList places) {
    if (!m_preview)
        return;
    updateProperty(this, m_calendarPlaces, std::move(places), &AppModel::calendarsChanged);
    const double current = now();
    // The calendars of the desktop, as most users have them: Fantastical appears nowhere.
    updateProperty(this, m_calendarAccess, true, &AppModel::calendarAccessChanged);
    updateProperty(this, m_fantasticalStatus, ModelTexts::calendarsConnected,
                   &AppModel::fantasticalStatusChanged);
    updateProperty(this, m_cloudStatus, ModelTexts::connected, &AppModel::cloudStatusChanged);
    // Connected to a server that alerts the phone.
    updateProperty(this, m_phoneAlertsOn, true, &AppModel::phoneAlertsOnChanged);
    setLastRefresh(current);
    updateProperty(this, m_calendars, std::move(calendars), &AppModel::calendarsChanged);
    QList<Meeting> meetings = m_meetings;
    meetings.append(extra);
    setMeetings(meetings);
    setLastSuccessfulRead(current);
    updateProperty(this, m_scheduleSynced, true, &AppModel::scheduleSyncedChanged);
    // Counts the meetings before selection: four already in the model plus the extra one give 5,
    // even if fewer are selected below.
    updateProperty(this, m_freshCalendarEventCount, int(meetings.size()),
                   &AppModel::freshCalendarEventCountChanged);
    // The calendar events keep the whole list, including meetings the selection leaves out, while
    // m_meetings ends with the selected ones only.
    setCalendarEvents(meetings);

    QList<Meeting> selected;
    for (const Meeting& meeting : std::as_const(meetings)) {
        // Empty overrides: the user's own choices play no part here.
        if (MeetingSelection::includes(meeting, {}))
            selected.append(meeting);
    }
    setMeetings(std::move(selected));
}

void AppModel::showFirstRead(QList<CalendarOption> calendars, QStringList places) {
    if (!m_preview)
        return;
    const double current = now();
    updateProperty(this, m_calendarAccess, true, &AppModel::calendarAccessChanged);
    updateProperty(this, m_calendarPlaces, std::move(places), &AppModel::calendarsChanged);
    updateProperty(this, m_calendars, std::move(calendars), &AppModel::calendarsChanged);
    // Must follow the two updates above, because the text is chosen from the stored calendars and
    // places, and the parameters have been moved from.
    updateProperty(this, m_fantasticalStatus,
                   m_calendars.isEmpty() ? ModelTexts::noCalendarsFound(m_calendarPlaces)
                                         : ModelTexts::calendarsConnected,
                   &AppModel::fantasticalStatusChanged);
    updateProperty(this, m_cloudStatus, ModelTexts::localOnly, &AppModel::cloudStatusChanged);
    setLastRefresh(current);
    setLastSuccessfulRead(current);
    setMeetings({});
    setCalendarEvents({});
}
