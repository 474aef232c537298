#pragma once

#include "app/model/fantastical_source.h"
#include "app/model/heads_up_notice.h"
#include "app/model/login_item.h"
#include "app/model/network_link.h"
#include "app/model/secret_store.h"
#include "app/overlay/alert_panels.h"
#include "app/overlay/alert_sound.h"
#include "app/platform/settings.h"
#include "app/platform/system_activity.h"
#include "app/platform/system_wake.h"
#include "app/sources/calendar_reader.h"
#include "core/clock.h"

#include <QString>

#include <chrono>
#include <memory>

// Everything the application model reaches outside itself. The model takes ownership; tests hand
// in stand-ins (a manual clock, settings in a temporary file, fake sources) to drive whole
// scenarios.
struct AppServices {
    std::unique_ptr<Clock> clock;
    // Declared before the services that read it, so it outlives them.
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<CalendarReader> calendar;
    std::unique_ptr<FantasticalSource> fantastical;
    std::unique_ptr<NetworkLink> network;
    std::unique_ptr<AlertPanels> panels;
    std::unique_ptr<AlertSound> sound;
    std::unique_ptr<SystemActivity> activity;
    std::unique_ptr<SystemWake> wake;
    // Absent until the shell provides one; then enabling start at login reports that it could not
    // register.
    std::unique_ptr<LoginItem> loginItem;
    // The desktop notification before the screen alert; absent, there is none.
    std::unique_ptr<HeadsUpNotice> headsUp;
    // The acknowledgment ledger's file.
    QString ledgerPath;
    // How often the alert cycle runs.
    std::chrono::milliseconds tickInterval{1000};
    // How soon a save of the added meetings the keyring refused is first tried again; each
    // refusal doubles the wait, up to the longest.
    std::chrono::milliseconds refusedSaveRetry{10'000};
    std::chrono::milliseconds refusedSaveRetryLongest{15 * 60'000};

    // The production services: the wall clock, the user's settings and keyring, the local
    // calendar store, the Fantastical reader program, the internet, logind. The alert's panels and
    // sound and the login item come from the shell.
    [[nodiscard]] static AppServices system(std::unique_ptr<AlertPanels> panels,
                                            std::unique_ptr<AlertSound> sound,
                                            std::unique_ptr<LoginItem> loginItem);
};
