/*
 * Runs the application model against loopback HTTPS servers and in-memory fakes, inside a
 * temporary folder. SetUp writes the pinned certificate and fills the services; a test then
 * adjusts the fakes, adds servers if it needs them, and calls start, which hands the services to
 * the model and waits for its first refresh. From then on time moves when the test sets the manual
 * clock. Both servers script their replies from public fields and answer questions about traffic
 * from the requests they recorded.
 */
#include "model_harness.h"

#include "pushover_rules.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// Made once per process and shared, so the pin file written in SetUp matches the certificate that
// both fake servers present.
const TestCertificate& serverCertificate() {
    // The pinned certificate of every loopback server in these tests.
    static const TestCertificate certificate =
        TestCertificates::selfSigned({QStringLiteral("hourward.test")});
    return certificate;
}

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TestResponse unavailable() {
    return TestResponse::json(QByteArray("{\"error\":\"down\"}"), 503);
}

} // namespace

// GoogleTest picks up these overloads by argument type to print values in failed assertions. They
// stay outside the unnamed namespace, beside the global types they print, so that lookup finds
// them.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const Meeting& meeting, std::ostream* out) {
    *out << QJsonDocument(meeting.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const AlertRecord& record, std::ostream* out) {
    *out << QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const CalendarOption& calendar, std::ostream* out) {
    *out << QJsonDocument(calendar.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const QJsonObject& object, std::ostream* out) {
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// ---- The user's server ----

FakeUserServer::FakeUserServer(const TestCertificate& certificate)
    : health(healthyReport()),
      m_http(std::make_unique<HttpsTestServer>(QList<QSslCertificate>{certificate.certificate},
                                               certificate.key)) {
    // The order of the checks matters: an outage answers 503 even to a request with a wrong token,
    // and the token is checked before the path, so an unknown path without a valid token gets 401,
    // not 404.
    m_http->respond([this](const RecordedRequest& request) {
        // Drops the leading slash, so "/state" becomes "state", the form that failing and
        // received() also use.
        const QString endpoint = QString::fromUtf8(request.target).mid(1);
        if (down || failing.contains(endpoint))
            return unavailable();
        if (request.header("authorization") != "Bearer " + kServerToken.toUtf8())
            return TestResponse::json(QByteArray("{}"), 401);
        if (endpoint == QLatin1String("state") && request.method == "GET") {
            QJsonArray acks;
            for (const QString& id : acknowledged)
                acks.append(id);
            return TestResponse::json(
                json({{QStringLiteral("events"), Meeting::toJsonArray(events)},
                      {QStringLiteral("acknowledged"), acks},
                      {QStringLiteral("health"), health}}));
        }
        // The body is neither checked nor stored here; tests read it afterwards through
        // received(). An ack does not add to the acknowledged list either, so a later state reply
        // changes only when the test edits that list.
        if ((endpoint == QLatin1String("snapshot") || endpoint == QLatin1String("ack")) &&
            request.method == "POST")
            return TestResponse::json(QByteArray("{\"ok\":true}"));
        return TestResponse::json(QByteArray("{}"), 404);
    });
}

QJsonObject FakeUserServer::healthyReport() {
    return {
        {QStringLiteral("configured"), true},
        {QStringLiteral("sources"), QJsonObject{{QStringLiteral("google"), QStringLiteral("ok")}}},
        {QStringLiteral("snapshotAge"), 12},
        {QStringLiteral("delivery"), QStringLiteral("ok")},
        {QStringLiteral("scheduler"), true},
        {QStringLiteral("directSources"), 1}};
}

QList<QJsonObject> FakeUserServer::received(const QString& endpoint) const {
    QList<QJsonObject> bodies;
    // Filters by endpoint alone, not by method or by the answer given. A body that is not a JSON
    // object comes back as an empty object, so the number of entries still equals the number of
    // requests.
    for (const RecordedRequest& request : m_http->requests()) {
        if (QString::fromUtf8(request.target).mid(1) == endpoint)
            bodies.append(QJsonDocument::fromJson(request.body).object());
    }
    return bodies;
}

QStringList FakeUserServer::acknowledgedIDs() const {
    QStringList ids;
    for (const QJsonObject& body : received(QStringLiteral("ack")))
        ids.append(body.value(QStringLiteral("id")).toString());
    return ids;
}

// ---- Pushover ----

FakePushover::FakePushover(const TestCertificate& certificate)
    : m_http(std::make_unique<HttpsTestServer>(QList<QSslCertificate>{certificate.certificate},
                                               certificate.key)) {
    m_http->respond([this](const RecordedRequest& request) {
        if (down)
            return unavailable();
        const QString path = QString::fromUtf8(request.target).section(QLatin1Char('?'), 0, 0);
        if (path == QLatin1String("/1/messages.json")) {
            const QHash<QString, QString> form = PushoverRules::formFields(request.body);
            QStringList problems = PushoverRules::problems(form);
            if (form.value(QStringLiteral("user")) != kPushoverUser)
                problems.append(QStringLiteral("user identifier is invalid"));
            // Form errors come before the quota, so a malformed message is reported as malformed
            // even while overQuota is set. Neither refusal uses up a receipt number.
            if (!problems.isEmpty())
                return PushoverRules::refusal(problems);
            if (overQuota)
                return PushoverRules::refusal({QStringLiteral("message limit reached")}, 429);
            // The number is padded with zeros to 29 digits after the "r", giving 30 characters:
            // the first receipt is "r", 28 zeros and "1".
            const QString receipt =
                QStringLiteral("r%1").arg(++m_nextReceipt, 29, 10, QLatin1Char('0'));
            receipts.insert(receipt, {});
            return TestResponse::json(
                json({{QStringLiteral("status"), 1}, {QStringLiteral("receipt"), receipt}}));
        }
        // Must stand before the general receipts branch. A cancel path has the same prefix, and
        // there "X/cancel" would be looked up as a receipt and answered with 404.
        if (path.startsWith(QLatin1String("/1/receipts/cancel_by_tag/")) ||
            path.endsWith(QLatin1String("/cancel.json")))
            return TestResponse::json(QByteArray("{\"status\":1}"));
        if (path.startsWith(QLatin1String("/1/receipts/"))) {
            // Cuts the 12 characters of "/1/receipts/" and the 5 of ".json", so
            // "/1/receipts/r01.json" leaves "r01".
            const QString receipt = path.mid(12).chopped(5);
            if (!receipts.contains(receipt))
                return TestResponse::json(QByteArray("{\"status\":0}"), 404);
            // Looked up on each query, so a test can mark a receipt acknowledged or expired
            // between two polls.
            const ReceiptState state = receipts.value(receipt);
            return TestResponse::json(json({{QStringLiteral("status"), 1},
                                            {QStringLiteral("acknowledged"), state.acknowledged},
                                            {QStringLiteral("expired"), state.expired}}));
        }
        return TestResponse::json(QByteArray("{}"), 404);
    });
}

QList<QHash<QString, QString>> FakePushover::messages() const {
    QList<QHash<QString, QString>> forms;
    for (const RecordedRequest& request : m_http->requests()) {
        if (request.target != "/1/messages.json")
            continue;
        QHash<QString, QString> form;
        const QUrlQuery query(QString::fromUtf8(request.body));
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            form.insert(key, value);
        forms.append(form);
    }
    return forms;
}

QStringList FakePushover::paths(const QByteArray& method) const {
    QStringList paths;
    for (const RecordedRequest& request : m_http->requests()) {
        if (request.method == method)
            paths.append(QString::fromUtf8(request.target).section(QLatin1Char('?'), 0, 0));
    }
    return paths;
}

int FakePushover::receiptQueries() const {
    int n = 0;
    for (const RecordedRequest& request : m_http->requests()) {
        // The prefix alone would also match cancel paths, hence the check for GET.
        if (request.method == "GET" && request.target.startsWith("/1/receipts/"))
            ++n;
    }
    return n;
}

// ---- Meetings ----

Meeting videoMeeting(const QString& uid, double start, const QString& title) {
    // The identity is dereferenced unchecked, so uid and start must be values it accepts. The
    // meeting lasts 1800 seconds, half an hour.
    return Meeting{*Meeting::identity(uid, start),
                   title,
                   start,
                   start + 1800,
                   QStringLiteral("Work"),
                   QStringLiteral("https://zoom.us/j/5550100200"),
                   QStringLiteral("fantastical"),
                   false,
                   false};
}

// Has the same identity as a videoMeeting with equal uid and start; only the join link is missing.
Meeting plainMeeting(const QString& uid, double start, const QString& title) {
    Meeting meeting = videoMeeting(uid, start, title);
    meeting.joinURL.reset();
    return meeting;
}

FantasticalSnapshot snapshotOf(const QList<Meeting>& events, double cacheModifiedAt) {
    return FantasticalSnapshot{
        events,
        {CalendarOption{QStringLiteral("fantastical:work"), QStringLiteral("Work"),
                        QStringLiteral("Fantastical")}},
        0,
        T0,
        cacheModifiedAt};
}

// ---- The harness ----

void ModelTest::SetUp() {
    ASSERT_TRUE(m_folder.isValid());
    // Has to come before the first Settings is made, since QSettings applies a new path only to
    // objects created afterwards. Otherwise tests could touch the user's real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_folder.filePath(QStringLiteral("settings")));
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("data")));
    m_settings = std::make_unique<Settings>();

    QFile pinFile(pinPath());
    ASSERT_TRUE(pinFile.open(QIODevice::WriteOnly));
    pinFile.write(serverCertificate().der());
    pinFile.close();
    prepareServices();
}

// The raw pointers are taken before ownership moves into services. They stay valid until the model
// that receives the services is destroyed, and restart() renews them.
void ModelTest::prepareServices() {
    auto clock = std::make_unique<ManualClock>(T0);
    m_clock = clock.get();
    auto calendar = std::make_unique<FakeCalendar>();
    m_calendar = calendar.get();
    auto fantastical = std::make_unique<FakeFantastical>();
    m_fantastical = fantastical.get();
    auto login = std::make_unique<FakeLoginItem>();
    m_login = login.get();

    services.clock = std::move(clock);
    services.settings = std::make_unique<Settings>();
    // Secrets, panel log and sound count live in shared objects held by the harness, so they
    // survive a restart, while the calendar, Fantastical and login fakes begin again with their
    // defaults.
    services.secrets = std::make_unique<FakeSecrets>(m_secrets);
    services.calendar = std::move(calendar);
    services.fantastical = std::move(fantastical);
    services.panels = std::make_unique<FakePanels>(m_panels);
    services.sound = std::make_unique<FakeSound>(m_sounds);
    // No system bus here: the activity and the wake source stay silent.
    services.activity = std::make_unique<SystemActivity>(QDBusConnection(QStringLiteral("none")));
    services.wake = std::make_unique<SystemWake>(QDBusConnection(QStringLiteral("none")));
    services.loginItem = std::move(login);
    services.ledgerPath = ledgerPath();
    // The tests run each pass themselves, at the times they choose.
    services.tickInterval = std::chrono::hours(1);
}

void ModelTest::TearDown() {
    // The model goes first, while the servers can still answer requests it has under way.
    stop();
    m_server.reset();
    m_pushover.reset();
}

QString ModelTest::pinPath() const {
    return m_folder.filePath(QStringLiteral("hourward-server.cer"));
}

void ModelTest::restart() {
    // Read before stop(), which destroys the clock along with the model. prepareServices() starts
    // the new clock at T0, so without setting it back a restart at T0 + 60 would jump a minute
    // into the past.
    const double now = m_clock->now();
    stop();
    services = {};
    prepareServices();
    m_clock->set(now);
}

void ModelTest::build(bool preview) {
    // Made last, over the settings and secrets the test may have replaced.
    services.network = NetworkLink::internet(*services.clock, *services.settings, *services.secrets,
                                             std::chrono::seconds(5), QStringList{pinPath()});
    // Moving the services moves only the owning pointers; the clock, settings and secrets given to
    // the network link stay at the same addresses.
    m_model = std::make_unique<AppModel>(std::move(services), preview);
}

void ModelTest::start(bool preview) {
    build(preview);
    if (preview)
        return;
    // The spy is attached after construction, so this relies on the first refresh ending later, in
    // the event loop.
    QSignalSpy refreshed(m_model.get(), &AppModel::refreshFinished);
    ASSERT_TRUE(refreshed.wait(30000)) << "the first refresh did not end";
}

void ModelTest::stop() {
    if (!m_model)
        return;
    // Lets a running refresh or push end before the model is destroyed; after 20 seconds it is
    // destroyed regardless.
    eventually([this] { return !m_model->isRefreshing() && m_model->busyPush().isEmpty(); },
               std::chrono::seconds(20));
    m_model.reset();
}

// Call before start() if the first refresh should use the server. The reference lasts until the
// next call or TearDown.
FakeUserServer& ModelTest::userServer(bool uploadSnapshot) {
    m_server = std::make_unique<FakeUserServer>(serverCertificate());
    m_settings->setServerURL(m_server->url());
    m_settings->setUploadMacSnapshot(uploadSnapshot);
    m_secrets->values.insert(QStringLiteral("server-token"), kServerToken);
    return *m_server;
}

FakePushover& ModelTest::pushover() {
    m_pushover = std::make_unique<FakePushover>(serverCertificate());
    m_settings->setPushoverAPIHost(m_pushover->host());
    m_secrets->values.insert(QStringLiteral("pushover-user"), kPushoverUser);
    m_secrets->values.insert(QStringLiteral("pushover-token"), kPushoverToken);
    return *m_pushover;
}

// Takes an absolute time, not a step, and returns once the pass has been handled by finish().
bool ModelTest::tickAt(double at) {
    m_clock->set(at);
    return finish(m_model->tick());
}

// Waits in real time with the event loop running; the manual clock stands still.
void ModelTest::idle(int milliseconds) {
    QTest::qWait(milliseconds);
}

QString ModelTest::ledgerPath() const {
    return m_folder.filePath(QStringLiteral("data/acknowledgments.json"));
}

// Replaces the whole ledger with raw bytes, so a test can also plant malformed content. A failed
// assertion here leaves only this function, not the calling test.
void ModelTest::writeLedger(const QByteArray& bytes) {
    QFile file(ledgerPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
