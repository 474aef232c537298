// The Fantastical reader's failure sentences, worded for this desktop. Pinned letter for letter
// here, so a wrong word in the text table cannot pass the tests that read the table.

#include "app/sources/fantastical_read_error.h"
#include "app/sources/source_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SourceTexts, EachReaderFailureHasItsSentence) {
    const std::pair<FantasticalReadError, const char*> rows[] = {
        {FantasticalReadError::helperMissing,
         "Calendar reader is missing. Reinstall Hourward or connect your calendars."},
        {FantasticalReadError::accessDenied,
         "Fantastical access was denied. Connect your calendars to read your meetings."},
        {FantasticalReadError::databaseUnavailable,
         "Fantastical’s calendar cache cannot be opened. Check that Hourward may read "
         "Fantastical’s folder, then refresh."},
        {FantasticalReadError::unsupportedFormat,
         "Fantastical’s calendar format changed. Connect your calendars."},
        {FantasticalReadError::helperFailed,
         "The Fantastical reader could not run. Connect your calendars or retry."},
        {FantasticalReadError::invalidData,
         "Fantastical returned an unreadable calendar. Retry or connect your calendars."},
    };
    for (const auto& [error, expected] : rows)
        EXPECT_EQ(message(error).toStdString(), std::string(expected));
}

} // namespace
