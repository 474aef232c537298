/*
 * Turns a JSON request into a calendar event with one display alarm and stores it through Akonadi.
 * Calendars are looked up first, so a failed lookup or no calendar accepting items ends the call
 * before an event is built.
 */
#include "event_creation.h"

#include "akonadi_calendars.h"

#include <Akonadi/Item>
#include <Akonadi/ItemCreateJob>
#include <KCalendarCore/Alarm>
#include <KCalendarCore/Event>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace EventCreation {

Outcome create(const QByteArray& request) {
    // Text that is not a JSON object gives an empty object, whose fields read as empty text or 0.
    const QJsonObject fields = QJsonDocument::fromJson(request).object();
    const std::optional<Akonadi::Collection::List> collections =
        AkonadiCalendars::eventCollections();
    if (!collections)
        return {false, QStringLiteral("save_failed")};
    const auto writable = std::find_if(
        collections->cbegin(), collections->cend(), [](const Akonadi::Collection& collection) {
            return collection.rights() & Akonadi::Collection::CanCreateItem;
        });
    if (writable == collections->cend())
        return {false, QStringLiteral("no_writable_calendar")};

    KCalendarCore::Event::Ptr event(new KCalendarCore::Event);
    event->setSummary(fields.value(QStringLiteral("title")).toString());
    event->setDescription(fields.value(QStringLiteral("notes")).toString());
    // JSON numbers arrive as doubles, which hold whole seconds exactly; the cast drops a fraction.
    const auto instant = [&fields](const char* key) {
        return QDateTime::fromSecsSinceEpoch(qint64(fields.value(QLatin1String(key)).toDouble()),
                                             Qt::UTC);
    };
    event->setDtStart(instant("start"));
    event->setDtEnd(instant("end"));
    // The meeting's link, so that the test meeting alerts as a video meeting does.
    const QString url = fields.value(QStringLiteral("url")).toString();
    if (!url.isEmpty())
        event->setUrl(QUrl(url));
    KCalendarCore::Alarm::Ptr alarm = event->newAlarm();
    alarm->setDisplayAlarm(event->summary());
    // Negative offsets fall before the start: alarmBefore 300 gives -300, five minutes ahead.
    alarm->setStartOffset(
        KCalendarCore::Duration(-qint64(fields.value(QStringLiteral("alarmBefore")).toDouble())));
    // A new alarm starts out disabled.
    alarm->setEnabled(true);

    Akonadi::Item item;
    item.setMimeType(KCalendarCore::Event::eventMimeType());
    item.setPayload<KCalendarCore::Incidence::Ptr>(event);
    // Not deleted here: a KJob deletes itself after exec(), which blocks in a nested event loop.
    auto* save = new Akonadi::ItemCreateJob(item, *writable);
    if (!save->exec())
        return {false, QStringLiteral("save_failed")};
    return {true, writable->displayName()};
}

} // namespace EventCreation
