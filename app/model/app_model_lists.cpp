// The model's members for views: the agenda's range and the folder grant.

#include "app/model/app_model.h"

#include "app/sources/calendar_folder_choice.h"
#include "app/sources/fantastical_access.h"
#include "core/upcoming_range.h"

int AppModel::upcomingHours() const {
    return UpcomingRange::orDefault(m_services.settings->upcomingHours());
}

// Ignores a value the range does not offer. The comparison uses the effective value from
// upcomingHours(), so choosing the default while an unusable value is stored writes nothing and
// emits nothing.
void AppModel::setUpcomingHours(int hours) {
    if (!UpcomingRange::offered(hours) || hours == upcomingHours())
        return;
    m_services.settings->setUpcomingHours(hours);
    Q_EMIT upcomingHoursChanged();
}

bool AppModel::chooseFantasticalFolder(FolderChooser& chooser) {
    return FantasticalAccess::chooseFolder(chooser, *m_services.settings);
}

bool AppModel::addCalendarFolder(FolderChooser& chooser) {
    if (!CalendarFolderChoice::addFolder(chooser, *m_services.settings))
        return false;
    // Reached only when a folder was added; the refresh lets its calendars appear.
    requestRefresh();
    return true;
}
