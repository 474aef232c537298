// The model's members for views: the list models, the agenda's range and the folder grant.

#include "app/model/app_model.h"

#include "app/sources/fantastical_access.h"
#include "core/upcoming_range.h"

void AppModel::connectListModels() {
    const auto scheduled = [this](const Meeting& meeting) {
        return isScheduled(meeting);
    };
    const auto acknowledged = [this](const Meeting& meeting) {
        return m_records.value(meeting.id).acknowledged;
    };
    for (MeetingListModel* list : {&m_meetingList, &m_calendarEventList})
        list->setStatusRules(scheduled, acknowledged);
    connect(this, &AppModel::meetingsChanged, this,
            [this] { m_meetingList.setMeetings(m_meetings); });
    connect(this, &AppModel::calendarEventsChanged, this,
            [this] { m_calendarEventList.setMeetings(m_calendarEvents); });
    connect(this, &AppModel::scheduledMeetingsChanged, this, [this] {
        m_meetingList.refreshStatus();
        m_calendarEventList.refreshStatus();
    });
}

int AppModel::upcomingHours() const {
    return UpcomingRange::orDefault(m_services.settings->upcomingHours());
}

void AppModel::setUpcomingHours(int hours) {
    if (!UpcomingRange::offered(hours) || hours == upcomingHours())
        return;
    m_services.settings->setUpcomingHours(hours);
    Q_EMIT upcomingHoursChanged();
}

bool AppModel::chooseFantasticalFolder(FolderChooser& chooser) {
    return FantasticalAccess::chooseFolder(chooser, *m_services.settings);
}
