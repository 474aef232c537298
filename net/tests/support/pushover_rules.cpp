/*
 * Judges a posted message in steps the caller chains: decode the form body into a map, collect
 * complaints about that map, and wrap a list of complaints into an error response. Nothing is kept
 * between calls. The checks append to one shared list instead of stopping at the first failure, so
 * a message with several faults gets all its errors at once, in the order the checks run.
 */
#include "pushover_rules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// QString::size() counts UTF-16 units, so an emoji such as U+1F600 would count as two; in UCS-4 it
// counts once.
qsizetype characters(const QString& text) {
    return text.toUcs4().size();
}

// A missing field reads as an empty string and passes, so optional fields need no presence test; a
// text exactly at the limit passes too.
void checkLength(const QHash<QString, QString>& form, const QString& key, qsizetype limit,
                 QStringList& problems) {
    if (characters(form.value(key)) > limit)
        problems.append(QStringLiteral("%1 is too long").arg(key));
}

void checkCredential(const QHash<QString, QString>& form, const QString& key, const QString& name,
                     QStringList& problems) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{30}$"));
    if (!pattern.match(form.value(key)).hasMatch())
        problems.append(QStringLiteral("%1 is invalid").arg(name));
}

} // namespace

QHash<QString, QString> PushoverRules::formFields(const QByteArray& body) {
    QHash<QString, QString> fields;
    for (QByteArray pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        // This must come before percent-decoding, or a plus sent as %2B would turn into a space as
        // well: "a+b%2Bc" decodes to "a b+c".
        pair.replace('+', ' ');
        // Splitting at the first equals sign keeps later ones in the value. A pair without one
        // becomes a field with an empty value, and a repeated name keeps its last value.
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

QStringList PushoverRules::problems(const QHash<QString, QString>& form) {
    QStringList problems;
    checkCredential(form, QStringLiteral("token"), QStringLiteral("application token"), problems);
    checkCredential(form, QStringLiteral("user"), QStringLiteral("user identifier"), problems);
    if (form.value(QStringLiteral("message")).trimmed().isEmpty())
        problems.append(QStringLiteral("message cannot be blank"));
    checkLength(form, QStringLiteral("message"), 1024, problems);
    checkLength(form, QStringLiteral("title"), 250, problems);
    checkLength(form, QStringLiteral("url"), 512, problems);
    checkLength(form, QStringLiteral("url_title"), 100, problems);
    if (form.value(QStringLiteral("priority")) == QLatin1String("2")) {
        // The flags matter because toInt() gives 0 for missing or unreadable text, and an expire
        // of 0 would otherwise pass the upper limit.
        bool retryIsNumber = false;
        bool expireIsNumber = false;
        const int retry = form.value(QStringLiteral("retry")).toInt(&retryIsNumber);
        const int expire = form.value(QStringLiteral("expire")).toInt(&expireIsNumber);
        if (!retryIsNumber || retry < 30)
            problems.append(QStringLiteral("retry must be at least 30 seconds"));
        if (!expireIsNumber || expire > 10800)
            problems.append(QStringLiteral("expire must be at most 10800 seconds"));
    }
    return problems;
}

TestResponse PushoverRules::refusal(const QStringList& errors, int status) {
    const QJsonObject body{{QStringLiteral("status"), 0},
                           {QStringLiteral("errors"), QJsonArray::fromStringList(errors)}};
    return TestResponse::json(QJsonDocument(body), status);
}
