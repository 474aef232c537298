#pragma once

#include "core/meeting.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// The tray icon's menu as a list of entries, decided from the model's state and the time: what it
// says is worked out here, the tray only draws it.
namespace MenuContent {

enum class Command {
    none,
    openWindow,
    previewAlert,
    checkForUpdates,
    refresh,
    pauseAlerts,
    pauseForAnHour,
    pauseUntilTomorrow,
    pauseUntilResumed,
    resumeAlerts,
    quit,
};

struct Entry {
    enum class Kind { label, separator, command };

    // As the menu takes it: an "&" in a label is doubled so that it is shown, not taken for a
    // keyboard shortcut.

    Kind kind = Kind::label;
    QString text;
    Command command = Command::none;
    // The submenu the entry belongs to, by its title; empty for the menu itself.
    QString submenu = QString();

    bool operator==(const Entry&) const = default;
};

// The command a program on the session bus asks for by name through ActivateAction. Only
// commands that show something or make alerts more likely are served; pausing alerts and quitting
// answer `none`, as does any unknown name.
[[nodiscard]] Command commandForBusAction(const QString& name);

// The first scheduled meeting that has not started; one that started a second ago is over for the
// menu, even while it runs.
[[nodiscard]] std::optional<Meeting> nextMeeting(const QList<Meeting>& scheduled, double now);

// The menu's status line: the model's status, or, while the keyring cannot be opened, what waits
// for it and what to do (the more urgent of the two).
[[nodiscard]] QString statusLine(const QString& status, const QString& keyringStatus);

// `menuText` (as a menu takes it: "&&" for "&", "&x" marking a shortcut) as it must be handed to
// Qt when Qt exports the menu to a StatusNotifierItem host over DBusMenu. There "_" marks the
// shortcut and "__" stands for "_", and Qt turns only the first lone "&" into "_": so underscores
// are doubled, the first "&" stays doubled (it becomes "_&", an "&" shown), the others are single,
// and shortcuts are dropped.
[[nodiscard]] QString forDBusMenu(const QString& menuText);

// The menu from top to bottom. `paused` is whether a pause is set at all, not whether it has run
// out: clearing an expired pause is the alert cycle's business. `pausedUntil`, where given, adds
// the line that says until when.
[[nodiscard]] QList<Entry> entries(const QString& status, const QList<Meeting>& scheduled,
                                   bool paused, double now, const QLocale& locale = QLocale(),
                                   const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                   std::optional<double> pausedUntil = std::nullopt);

} // namespace MenuContent
