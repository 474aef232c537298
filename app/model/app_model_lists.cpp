// The model's members for views: the agenda's range, the alert's lead and the folder grant.

#include "app/model/app_model.h"

#include "app/sources/fantastical_access.h"
#include "core/alert_lead.h"
#include "core/upcoming_range.h"

int AppModel::upcomingHours() const {
    return UpcomingRange::orDefault(m_services.settings->upcomingHours());
}

void AppModel::setUpcomingHours(int hours) {
    if (!UpcomingRange::offered(hours) || hours == upcomingHours())
        return;
    m_services.settings->setUpcomingHours(hours);
    Q_EMIT upcomingHoursChanged();
}

int AppModel::alertLeadSeconds() const {
    return m_services.settings->alertLeadSeconds();
}

void AppModel::setAlertLeadSeconds(int seconds) {
    if (!AlertLead::offered(seconds) || seconds == alertLeadSeconds())
        return;
    m_services.settings->setAlertLeadSeconds(seconds);
    Q_EMIT alertLeadSecondsChanged();
    // The schedule's screen times moved: the tray and the agenda recompute theirs.
    Q_EMIT scheduledMeetingsChanged();
}

bool AppModel::chooseFantasticalFolder(FolderChooser& chooser) {
    return FantasticalAccess::chooseFolder(chooser, *m_services.settings);
}
