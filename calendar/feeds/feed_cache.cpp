/*
 * Keeps two files per feed in one folder, named by a key made from the address: the calendar copy
 * and a small JSON record. The record is read and written here, while the copy is only located,
 * tested for and removed. Nothing is held in memory but the folder path, so answers reflect the
 * disk at the time of the call. The folder must exist before `store` can succeed, which is what
 * `prepare` is for.
 */
#include "calendar/feeds/feed_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <array>
#include <utility>

namespace {

constexpr auto kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit for its owner to reach the files inside.
constexpr auto kPrivateFolder = kPrivateFile | QFileDevice::ExeOwner;

// Failures by the names they are stored under; a name this version does not know reads as none.
constexpr std::array<std::pair<FeedFailure, const char*>, 9> kFailureNames{{
    {FeedFailure::notFound, "notFound"},
    {FeedFailure::refused, "refused"},
    {FeedFailure::notACalendar, "notACalendar"},
    {FeedFailure::tooLarge, "tooLarge"},
    {FeedFailure::timedOut, "timedOut"},
    {FeedFailure::tooManyRedirects, "tooManyRedirects"},
    {FeedFailure::serverError, "serverError"},
    {FeedFailure::incomplete, "incomplete"},
    {FeedFailure::unreachable, "unreachable"},
}};

// A failure missing from the table gives an empty name, which `failureNamed` reads back as none; a
// new failure therefore needs an entry there.
QString nameOf(FeedFailure failure) {
    for (const auto& [known, name] : kFailureNames) {
        if (known == failure)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<FeedFailure> failureNamed(const QString& stored) {
    for (const auto& [known, name] : kFailureNames) {
        if (stored == QLatin1String(name))
            return known;
    }
    return std::nullopt;
}

// A missing key and a value that is not a number both read as absent, so a stored 0 remains a real
// time.
std::optional<double> timeOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

} // namespace

FeedCache::FeedCache(QString folder) : m_folder(std::move(folder)) {}

bool FeedCache::prepare() const {
    if (!QDir().mkpath(m_folder))
        return false;
    // Applied on each call, so an existing folder is narrowed to its owner too.
    return QFile::setPermissions(m_folder, kPrivateFolder);
}

QString FeedCache::keyFor(const QUrl& address) {
    // The first 32 hex digits are 128 bits of the hash. The name does not reveal the address, and
    // the same encoded address leads to the same files after a restart. Changing this would orphan
    // the files already stored.
    return QString::fromLatin1(
        QCryptographicHash::hash(address.toEncoded(), QCryptographicHash::Sha256).toHex().left(32));
}

QString FeedCache::copyPath(const QString& key) const {
    return m_folder + QLatin1Char('/') + key + QStringLiteral(".ics");
}

QString FeedCache::recordPath(const QString& key) const {
    return m_folder + QLatin1Char('/') + key + QStringLiteral(".json");
}

bool FeedCache::hasCopy(const QString& key) const {
    return QFile::exists(copyPath(key));
}

FeedRecord FeedCache::record(const QString& key) const {
    QFile file(recordPath(key));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 KiB. Text that does not parse, whether damaged or cut off there, gives an
    // empty object and so a record with nothing set.
    const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    FeedRecord record;
    // Validators without the copy they describe would make the server answer 304 to nothing.
    if (hasCopy(key)) {
        record.etag = object.value(QLatin1String("etag")).toString().toLatin1();
        record.lastModified = object.value(QLatin1String("lastModified")).toString().toLatin1();
        record.lastGood = timeOf(object, "lastGood");
    }
    // These two do not depend on a copy: a feed that has failed since it was added still tells
    // when and why.
    record.lastAttempt = timeOf(object, "lastAttempt");
    record.failure = failureNamed(object.value(QLatin1String("failure")).toString());
    return record;
}

bool FeedCache::store(const QString& key, const FeedRecord& record) const {
    QJsonObject object;
    // Empty and absent values are left out, and `record` reads a missing key back as the same
    // empty or absent value.
    if (!record.etag.isEmpty())
        object.insert(QLatin1String("etag"), QString::fromLatin1(record.etag));
    if (!record.lastModified.isEmpty())
        object.insert(QLatin1String("lastModified"), QString::fromLatin1(record.lastModified));
    if (record.lastGood)
        object.insert(QLatin1String("lastGood"), *record.lastGood);
    if (record.lastAttempt)
        object.insert(QLatin1String("lastAttempt"), *record.lastAttempt);
    if (record.failure)
        object.insert(QLatin1String("failure"), nameOf(*record.failure));
    // Writes to a temporary file that replaces the record only on commit, so a failed write leaves
    // the previous record intact. `commit` also reports errors from the write before it.
    QSaveFile file(recordPath(key));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return false;
    return QFile::setPermissions(recordPath(key), kPrivateFile);
}

void FeedCache::forget(const QString& key) const {
    // The copy goes first: if only the record remains, `record` ignores its validators. A file
    // that does not exist is no problem here.
    QFile::remove(copyPath(key));
    QFile::remove(recordPath(key));
}
