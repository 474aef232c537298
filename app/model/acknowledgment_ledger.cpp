/*
 * Turns alert records into one compact JSON object and back, thins them out when they grow too
 * many, and renames a file that could not be read. The functions keep no state, and the caller
 * passes in the current time as seconds since the epoch.
 */
#include "app/model/acknowledgment_ledger.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace AcknowledgmentLedger {

std::optional<Records> decode(const QByteArray& document) {
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject object = json.object();
    Records records;
    records.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One invalid record rejects the whole document, so the caller never carries on with part
        // of the records as if they were all.
        std::optional<AlertRecord> record = AlertRecord::fromJson(it.value());
        if (!record)
            return std::nullopt;
        records.insert(it.key(), *record);
    }
    return records;
}

QByteArray encode(const Records& records) {
    QJsonObject object;
    for (auto it = records.begin(); it != records.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Records pruned(const Records& records, double now) {
    if (records.size() <= pruneAbove)
        return records;
    Records kept;
    for (auto it = records.begin(); it != records.end(); ++it) {
        // With now at 10,000,000 the limit is 7,408,000: a record shown at exactly that second
        // goes, one shown a second later stays. Zero is tested first, or never-shown records would
        // count as the oldest.
        const double shownAt = it.value().shownAt;
        if (shownAt == 0 || shownAt > now - keepShownFor)
            kept.insert(it.key(), it.value());
    }
    return kept;
}

std::optional<QString> keepAside(const QString& path, double now) {
    const QString stamp = QDateTime::fromSecsSinceEpoch(qint64(now), QTimeZone::utc())
                              .toString(QStringLiteral("yyyyMMdd'T'hhmmss'Z'"));
    // A second copy within the same second ends in "-2", the next in "-3".
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    // Two bad starts in one second keep both copies.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        return std::nullopt;
    return QFileInfo(aside).fileName();
}

} // namespace AcknowledgmentLedger
