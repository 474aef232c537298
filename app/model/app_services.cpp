/*
 * Builds the services the running program works with and hands them over in one AppServices. The
 * clock, settings and secrets must exist before the calendar, Fantastical and network services,
 * which are made from references to them. headsUp and the intervals keep their defaults.
 */
#include "app/model/app_services.h"

#include "app/platform/app_folder.h"
#include "app/sources/desktop_calendar_reader.h"

AppServices AppServices::system(std::unique_ptr<AlertPanels> panels,
                                std::unique_ptr<AlertSound> sound,
                                std::unique_ptr<LoginItem> loginItem) {
    AppServices services;
    services.clock = std::make_unique<SystemClock>();
    services.settings = std::make_unique<Settings>();
    services.secrets = SecretStore::keyring();
    services.calendar = DesktopCalendarReader::make(*services.settings, *services.clock);
    services.fantastical = FantasticalSource::helper(*services.settings, *services.clock);
    services.network =
        NetworkLink::internet(*services.clock, *services.settings, *services.secrets);
    services.panels = std::move(panels);
    services.sound = std::move(sound);
    services.activity = std::make_unique<SystemActivity>();
    services.wake = std::make_unique<SystemWake>();
    services.loginItem = std::move(loginItem);
    services.ledgerPath = AppFolder::ledgerPath();
    // Moving the struct moves only the pointers, so references to the clock and settings stay
    // valid.
    return services;
}
