// The model's sentences that would name the platform, worded for this desktop. Pinned letter for
// letter here, so a wrong word in the text table cannot pass the tests that read the table.

#include "app/model/model_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Pairs a sentence from the table with its exact wording. The text is held by reference, so a row
// must refer to a string that outlives it, as the table's constants do.
struct Pinned {
    const QString& text;
    const char* expected;
};

TEST(ModelTexts, SpeakOfThisComputerTheCalendarsTheKeyringAndAutostart) {
    // The expected words are spelled out a second time on purpose of comparison: changing a
    // sentence in the table means changing its row here too.
    const Pinned rows[] = {
        {ModelTexts::calendarsFantasticalBlocked,
         "Calendars connected. Fantastical access is blocked; saved meetings are retained."},
        {ModelTexts::readingCalendars, "Reading your calendars…"},
        {ModelTexts::calendarsConnected, "Calendars connected"},
        {ModelTexts::calendarReadFailed, "Calendar read failed. Retry or connect your calendars."},
        {ModelTexts::localOnly, "Local only. Phone delivery stops while this computer sleeps."},
        {ModelTexts::connectedWhileAsleep,
         "Connected. Phone alerts continue from the synced Fantastical schedule while this "
         "computer sleeps."},
        {ModelTexts::accessOff,
         "Calendar access is off. Allow Hourward to read your calendar folders, then refresh."},
        {ModelTexts::ackNotSynced,
         "Acknowledged on this computer. Phone acknowledgment could not sync; retry from the "
         "phone."},
        {ModelTexts::addedNotSynced,
         "Meeting added on this computer. Phone schedule has not synced yet."},
        {ModelTexts::choiceNotSynced,
         "Saved on this computer. Phone schedule has not synced yet. Reconnect and refresh."},
        {ModelTexts::keyringFailed,
         "Could not save added meetings to your keyring. They may be lost after quitting."},
        {ModelTexts::loginRefused,
         "Start at login could not be set up. Check your desktop’s autostart settings."},
    };
    // toStdString gives UTF-8, so characters such as the ellipsis and the curly apostrophe are
    // compared byte for byte with the literals above. A plain apostrophe in the table would fail.
    for (const Pinned& row : rows)
        EXPECT_EQ(row.text.toStdString(), std::string(row.expected));
}

// Covers the mapping from verdict to sentence, where a swapped pair would still give a well-formed
// text. Two of the lines promise that local phone backup is enabled, so a mix-up would mislead the
// user about who sends the phone alert.
TEST(ModelTexts, EachServerHealthVerdictHasItsLine) {
    using ServerHealthRule::Status;
    // A verdict is checked only if it has a row here, so a new status needs one as well.
    const std::pair<Status, const char*> rows[] = {
        {Status::connected, "Connected"},
        {Status::syncNeedsAttention, "Calendar sync needs attention"},
        {Status::noCalendarsYet, "No calendars have reached the scheduler yet"},
        {Status::connectedWhileAsleep,
         "Connected. Phone alerts continue from the synced Fantastical schedule while this "
         "computer sleeps."},
        {Status::schedulerStopped, "Scheduler is not running. Local phone backup enabled."},
        {Status::pushoverTokenNeeded, "Pushover application token needed on server"},
        {Status::deliveryNeedsAttention,
         "Phone delivery needs attention. Local phone backup enabled."},
    };
    for (const auto& [status, expected] : rows)
        EXPECT_EQ(ModelTexts::serverHealth(status).toStdString(), std::string(expected));
}

} // namespace
