#include "app/model/app_model.h"

#include "app/model/model_texts.h"
#include "core/meeting_selection.h"

void AppModel::showSyntheticState(QList<CalendarOption> calendars, const Meeting& extra) {
    if (!m_preview)
        return;
    const double current = now();
    setFantasticalConnected(true);
    setFantasticalStatus(ModelTexts::fantasticalConnected);
    setCloudStatus(ModelTexts::connected);
    setLastRefresh(current);
    setCalendars(std::move(calendars));
    QList<Meeting> meetings = m_meetings;
    meetings.append(extra);
    setMeetings(meetings);
    setLastSuccessfulRead(current);
    setScheduleSynced(true);
    setFreshCalendarEventCount(int(meetings.size()));
    setCalendarEvents(meetings);

    QList<Meeting> selected;
    for (const Meeting& meeting : std::as_const(meetings)) {
        if (MeetingSelection::includes(meeting, {}))
            selected.append(meeting);
    }
    setMeetings(std::move(selected));
}
