#include "core/clock_text.h"

#include <gtest/gtest.h>

namespace {

// Locales whose short time format carries seconds lose them; the others keep theirs as written.
TEST(ClockTextTest, ShortTimesNeverShowSeconds) {
    const QTime time(14, 5, 37);
    struct Case {
        QLocale locale;
        QString expected;
    };
    const QList<Case> cases = {
        {QLocale::c(), QStringLiteral("14:05")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("2:05\u202fPM")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("14:05")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("14:05")},
        {QLocale(QLocale::Finnish, QLocale::Finland), QStringLiteral("14.05")},
    };
    for (const Case& c : cases) {
        const QString shown = ClockText::timeOfDay(time, c.locale);
        EXPECT_FALSE(shown.contains(QStringLiteral("37"))) << shown.toStdString();
        // The US format's space before PM differs between CLDR versions.
        QString normalised = shown;
        normalised.replace(QChar(0x20), QChar(0x202f));
        EXPECT_EQ(normalised, c.expected) << c.locale.name().toStdString();
    }
}

TEST(ClockTextTest, TheSecondsFreeFormatKeepsTheRest) {
    EXPECT_EQ(ClockText::shortTimeFormat(QLocale::c()), QStringLiteral("HH:mm"));
}

} // namespace
