#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One calendar occurrence as every source delivers it and every rule reads it. Times are seconds
// since 1970 (UTC) and may carry a fraction. The JSON keys are the field names.
struct Meeting {
    QString id;
    QString title;
    double start = 0;
    double end = 0;
    QString calendar;
    std::optional<QString> joinURL;
    QString source;
    bool cancelled = false;
    bool allDay = false;

    // Text fields compare by Unicode canonical equivalence, so a title typed in decomposed form
    // equals the same title precomposed; times compare as floating-point numbers.
    [[nodiscard]] bool operator==(const Meeting& other) const;
    // Every field the same, texts code unit for code unit and times bit for bit: what `==` counts
    // as equal may still be written differently, and would show and be sent differently.
    [[nodiscard]] bool identical(const Meeting& other) const;
    [[nodiscard]] static bool identical(const QList<Meeting>& a, const QList<Meeting>& b);

    // The "joinURL" key is left out when the link is absent.
    [[nodiscard]] QJsonObject toJson() const;
    // Strict about types (every key but "joinURL" required, "joinURL" may be missing or null),
    // lenient about unknown keys; no other validation.
    [[nodiscard]] static std::optional<Meeting> fromJson(const QJsonValue& value);
    [[nodiscard]] static QJsonArray toJsonArray(const QList<Meeting>& meetings);
    // Any element that fails to decode fails the whole list.
    [[nodiscard]] static std::optional<QList<Meeting>> listFromJson(const QJsonValue& value);

    // SHA-256 of "<uid>|<start truncated toward zero>" as 64 lowercase hex digits, so every source
    // gives the same occurrence the same id. Absent for a start that is not finite or whose whole
    // seconds do not fit a signed 64-bit integer: such a value is never hashed.
    [[nodiscard]] static std::optional<QString> identity(const QString& uid, double start);

    // The one test a link must pass before it is opened, shown or sent: well-formed absolute URL
    // text (nothing trimmed, completed or percent-encoded), scheme https, zoommtg or msteams in any
    // case, a host, and no user information. Any host passes. The text as written is valid exactly
    // when this gives a value; the returned QUrl is its parsed form (QUrl keeps scheme and host in
    // lower case).
    [[nodiscard]] static std::optional<QUrl> safeJoinURL(const std::optional<QString>& link);

    // The first link in free text that passes safeJoinURL and points at one of the allowed meeting
    // hosts (or a subdomain of one), as the text was written.
    [[nodiscard]] static std::optional<QString> findJoinURL(const QString& text);

    // Not cancelled, not all-day, start before end, and started at most two minutes before now.
    [[nodiscard]] bool eligible(double now) const;

    // The start as a local date-time (the same instant), to the millisecond; invalid when the
    // start is not a representable time.
    [[nodiscard]] QDateTime startDate() const;
};
