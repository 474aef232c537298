// The command-line lines that would name the platform, worded for this desktop. Pinned letter for
// letter here, so a wrong word in the text table cannot pass the tests that read the table.

#include "app/shell/cli_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Pinned {
    const QString& text;
    const char* expected;
};

TEST(CliTexts, StartAtLoginSpeaksOfTheSystemdServiceAndTheDesktopsAutostart) {
    const Pinned rows[] = {
        {CliTexts::loginServiceRemoved,
         "Duplicate login registration removed; the Hourward systemd service remains active."},
        {CliTexts::loginRefused,
         "Start at login could not be registered. Check your desktop’s autostart settings."},
    };
    for (const Pinned& row : rows)
        EXPECT_EQ(row.text.toStdString(), std::string(row.expected));
}

} // namespace
