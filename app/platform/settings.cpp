/*
 * Maps the application's settings to keys in one QSettings store. The private readers check the
 * type of the stored QVariant and yield a fallback, an empty list or nullopt when it does not fit;
 * the public getters add the default and, for a few keys, a check of the value itself. Setters end
 * in store(), which syncs at once, while removals call sync() themselves. Setters write values as
 * given, so the checks on alert lead and heads-up minutes happen on reading.
 */
#include "app/platform/settings.h"

#include "core/alert_lead.h"
#include "core/upcoming_range.h"

#include <QMetaType>
#include <QVariant>

#include <cmath>

namespace {

// These names are the file format: renaming one makes values already stored under the old name
// read as absent.
const QString kServerURL = QStringLiteral("serverURL");
const QString kUploadMacSnapshot = QStringLiteral("uploadMacSnapshot");
const QString kSoundEnabled = QStringLiteral("soundEnabled");
const QString kUpcomingHours = QStringLiteral("upcomingHours");
const QString kExcludedCalendars = QStringLiteral("excludedCalendars");
const QString kMeetingChoices = QStringLiteral("meetingChoices");
const QString kPendingAcks = QStringLiteral("pendingAcks");
const QString kManualMeetings = QStringLiteral("manualMeetings");
const QString kFantasticalFolderBookmark = QStringLiteral("fantasticalFolderBookmark");
const QString kCalendarRoots = QStringLiteral("calendarRoots");
const QString kCalendarUserAddresses = QStringLiteral("calendarUserAddresses");
const QString kPushoverAPIHost = QStringLiteral("pushoverAPIHost");
const QString kFantasticalContainer = QStringLiteral("fantasticalContainer");
const QString kAlertLeadSeconds = QStringLiteral("alertLeadSeconds");
const QString kHeadsUpMinutes = QStringLiteral("headsUpMinutes");
const QString kAlertSound = QStringLiteral("alertSound");
const QString kPhoneQuietFrom = QStringLiteral("phoneQuietFrom");
const QString kPhoneQuietUntil = QStringLiteral("phoneQuietUntil");
const QString kPausedUntil = QStringLiteral("pausedUntil");

const QString kDefaultPushoverAPIHost = QStringLiteral("api.pushover.net");
const QString kDefaultAlertSound = QStringLiteral("message-new-instant");
const QString kDefaultFantasticalContainer =
    QStringLiteral("85C27NK92C.com.flexibits.fantastical2.mac");

} // namespace

// Both names are passed explicitly, so the location does not depend on what a program sets on its
// QCoreApplication.
Settings::Settings()
    : m_store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Hourward"),
              QStringLiteral("Hourward")) {}

Settings::Settings(const QString& file) : m_store(file, QSettings::NativeFormat) {}

// The settings file is text, so a value written by this application comes back as a string until
// it is converted; values written by hand come back the same way. Each reader accepts the stored
// type or the text form the file gives it, and nothing else.

QString Settings::text(const QString& key, const QString& fallback) const {
    const QVariant value = m_store.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

QStringList Settings::textList(const QString& key) const {
    const QVariant value = m_store.value(key);
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString: // a one-element list is stored as its element
        return {value.toString()};
    default:
        // A missing key ends here too, since its QVariant is invalid.
        return {};
    }
}

// QSettings writes byte arrays in its own @ByteArray(...) form, which reads back as the same type.
// Plain text such as {} is a string and gives nullopt, the same result as a missing key. The
// content is not parsed here.
std::optional<QByteArray> Settings::bytes(const QString& key) const {
    const QVariant value = m_store.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

// Written through at once: the command-line modes and a second instance read the same file.
void Settings::store(const QString& key, const QVariant& value) {
    // sync() also picks up changes another process has written to the file in the meantime.
    m_store.setValue(key, value);
    m_store.sync();
}

std::optional<int> Settings::integer(const QString& key) const {
    const QVariant value = m_store.value(key);
    // A value set in this process can still be an int in memory; one loaded from the file is text.
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // toInt also fails on overflow: 99999999999 does not fit an int, so it counts as no value
        // instead of being cut down to one.
        const int number = value.toString().toInt(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

bool Settings::flag(const QString& key, bool fallback) const {
    const QVariant value = m_store.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        // Compared as words because QVariant's own conversion to bool would take "0" as false and
        // "maybe" as true; here both give the fallback.
        const QString word = value.toString();
        if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return fallback;
}

QString Settings::serverURL() const {
    return text(kServerURL, QString());
}

void Settings::setServerURL(const QString& url) {
    store(kServerURL, url);
}

bool Settings::uploadMacSnapshot() const {
    return flag(kUploadMacSnapshot, false);
}

void Settings::setUploadMacSnapshot(bool upload) {
    store(kUploadMacSnapshot, upload);
}

bool Settings::soundEnabled() const {
    return flag(kSoundEnabled, true);
}

void Settings::setSoundEnabled(bool enabled) {
    store(kSoundEnabled, enabled);
}

int Settings::upcomingHours() const {
    // value_or covers a missing key as well as text that is no integer; an integer is passed on
    // without a range check.
    return integer(kUpcomingHours).value_or(UpcomingRange::defaultHours);
}

void Settings::setUpcomingHours(int hours) {
    store(kUpcomingHours, hours);
}

QStringList Settings::excludedCalendars() const {
    return textList(kExcludedCalendars);
}

void Settings::setExcludedCalendars(const QStringList& ids) {
    store(kExcludedCalendars, ids);
}

std::optional<QByteArray> Settings::meetingChoices() const {
    return bytes(kMeetingChoices);
}

void Settings::setMeetingChoices(const QByteArray& json) {
    store(kMeetingChoices, json);
}

QStringList Settings::pendingAcks() const {
    return textList(kPendingAcks);
}

void Settings::setPendingAcks(const QStringList& ids) {
    store(kPendingAcks, ids);
}

std::optional<QByteArray> Settings::manualMeetings() const {
    return bytes(kManualMeetings);
}

void Settings::removeManualMeetings() {
    // Removal does not go through store(), so it needs its own sync to reach the file at once.
    m_store.remove(kManualMeetings);
    m_store.sync();
}

std::optional<QByteArray> Settings::fantasticalFolderBookmark() const {
    return bytes(kFantasticalFolderBookmark);
}

void Settings::setFantasticalFolderBookmark(const QByteArray& bookmark) {
    store(kFantasticalFolderBookmark, bookmark);
}

QStringList Settings::calendarRoots() const {
    return textList(kCalendarRoots);
}

void Settings::setCalendarRoots(const QStringList& roots) {
    store(kCalendarRoots, roots);
}

QStringList Settings::calendarUserAddresses() const {
    return textList(kCalendarUserAddresses);
}

void Settings::setCalendarUserAddresses(const QStringList& addresses) {
    store(kCalendarUserAddresses, addresses);
}

QString Settings::pushoverAPIHost() const {
    const QString host = text(kPushoverAPIHost, QString());
    // Empty text counts as unset, so storing an empty host brings the default back.
    return host.isEmpty() ? kDefaultPushoverAPIHost : host;
}

void Settings::setPushoverAPIHost(const QString& host) {
    store(kPushoverAPIHost, host);
}

QString Settings::fantasticalContainer() const {
    const QString folder = text(kFantasticalContainer, QString());
    return folder.isEmpty() ? kDefaultFantasticalContainer : folder;
}

int Settings::alertLeadSeconds() const {
    // Two different cases: value_or handles a missing or non-numeric entry, orDefault a number
    // that is not an offered lead, such as 7200.
    return AlertLead::orDefault(integer(kAlertLeadSeconds).value_or(AlertLead::defaultSeconds));
}

void Settings::setAlertLeadSeconds(int seconds) {
    store(kAlertLeadSeconds, seconds);
}

int Settings::headsUpMinutes() const {
    const int minutes = integer(kHeadsUpMinutes).value_or(0);
    // Any number outside the listed steps turns the heads-up off: 7 becomes 0 and is not rounded
    // to 5 or 10.
    return minutes == 2 || minutes == 5 || minutes == 10 || minutes == 15 ? minutes : 0;
}

void Settings::setHeadsUpMinutes(int minutes) {
    store(kHeadsUpMinutes, minutes);
}

QString Settings::alertSound() const {
    const QString name = text(kAlertSound, QString());
    return name.isEmpty() ? kDefaultAlertSound : name;
}

void Settings::setAlertSound(const QString& name) {
    store(kAlertSound, name);
}

QString Settings::phoneQuietFrom() const {
    // Returned as stored, without checking that it is a time; an unset value is an empty string.
    return text(kPhoneQuietFrom, QString());
}

QString Settings::phoneQuietUntil() const {
    return text(kPhoneQuietUntil, QString());
}

void Settings::setPhoneQuietHours(const QString& from, const QString& until) {
    // Set without a sync of its own: the sync inside the following store() writes both ends
    // together, so another process does not find a new start beside an old end.
    m_store.setValue(kPhoneQuietFrom, from);
    store(kPhoneQuietUntil, until);
}

void Settings::removePhoneQuietHours() {
    m_store.remove(kPhoneQuietFrom);
    m_store.remove(kPhoneQuietUntil);
    // A single sync after both removals, so the two ends also leave the file together.
    m_store.sync();
}

std::optional<double> Settings::pausedUntil() const {
    const QVariant value = m_store.value(kPausedUntil);
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double until = value.toDouble(&ok);
    // The text "inf" parses with ok set to true, so finiteness needs its own check; without it a
    // pause could have no end.
    if (!ok || !std::isfinite(until))
        return std::nullopt;
    return until;
}

void Settings::setPausedUntil(std::optional<double> until) {
    // No value deletes the key, which pausedUntil() then reads as no pause.
    if (until) {
        store(kPausedUntil, *until);
        return;
    }
    m_store.remove(kPausedUntil);
    m_store.sync();
}
