#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// A time of day as the locale writes it in short, always without seconds: some locales (C.UTF-8
// among them) put seconds in their short format, and a meeting's minute is all anyone needs.
namespace ClockText {

// The locale's short time format with its seconds (and their separator) taken out.
[[nodiscard]] QString shortTimeFormat(const QLocale& locale = QLocale());
[[nodiscard]] QString timeOfDay(QTime time, const QLocale& locale = QLocale());

} // namespace ClockText
