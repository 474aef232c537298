#pragma once

#include <QString>
#include <QStringView>

// Text comparison by Unicode canonical equivalence, the way meeting text is compared everywhere:
// a precomposed "é" and "e" followed by a combining acute accent are the same text.
namespace CanonicalText {

// The text in Normalization Form C (composed); ASCII text is returned as it is without work.
[[nodiscard]] QString composed(const QString& text);

[[nodiscard]] bool equal(const QString& a, const QString& b);

// Orders composed forms by Unicode code point (not by UTF-16 code unit, which puts characters
// above U+FFFF before U+E000–U+FFFF). Negative, zero or positive.
[[nodiscard]] int compare(QStringView composedA, QStringView composedB);

} // namespace CanonicalText
