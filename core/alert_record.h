#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// What has already happened to one meeting's alert. A meeting without a record behaves as if it
// had a default one. The JSON keys are the field names.
struct AlertRecord {
    bool acknowledged = false;
    double snoozedUntil = 0; // 0: never snoozed
    double shownAt = 0;      // 0: never shown
    bool phoneSent = false;
    std::optional<QString> receipt; // the phone receipt while one is outstanding

    [[nodiscard]] bool operator==(const AlertRecord&) const = default;

    // The "receipt" key is left out when absent.
    [[nodiscard]] QJsonObject toJson() const;
    // Every key but "receipt" is required with its JSON type; "receipt" may be missing or null.
    [[nodiscard]] static std::optional<AlertRecord> fromJson(const QJsonValue& value);
};
