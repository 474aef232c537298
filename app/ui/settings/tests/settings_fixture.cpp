/*
 * Builds the world a settings-screen test runs in: a settings path under a temporary folder, a
 * keyring, loopback HTTPS servers and a model over fake sources. SetUp() writes the certificate
 * file that startModel() hands to the network link, and the servers present that same certificate.
 * Call server() or pushover() before startModel() when the first refresh should already see them,
 * and startModel() before controller(), which borrows from the model.
 */
#include "settings_fixture.h"

#include "app/keyring/secret_cache.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// Created on first use and kept for the whole process, so the pin file and both servers always
// share one certificate and key.
const TestCertificate& loopbackCertificate() {
    static const TestCertificate certificate =
        TestCertificates::selfSigned({QStringLiteral("hourward.test")});
    return certificate;
}

// An unset XDG_CONFIG_HOME reads as empty and so counts as outside the private session.
bool insidePrivateSession() {
    return qEnvironmentVariable("XDG_CONFIG_HOME").contains(QStringLiteral("hourward-keyring."));
}

} // namespace

LoopbackServer::LoopbackServer(const TestCertificate& certificate, QString token)
    : m_http(std::make_unique<HttpsTestServer>(QList<QSslCertificate>{certificate.certificate},
                                               certificate.key)),
      m_token(std::move(token)) {
    // The order of the checks matters: a listed failure wins over everything, then the message
    // path is answered without a token, and only the remaining paths need the bearer token. The
    // handler captures `this`, so the object must stay at one address while the server runs.
    m_http->respond([this](const RecordedRequest& request) {
        const QString path = QString::fromUtf8(request.target).section(QLatin1Char('?'), 0, 0);
        // Entries in `failing` have no leading slash: "/test?x=1" is cut to "/test" and matches
        // "test". received() does take the slash.
        if (failing.contains(path.mid(1)))
            return TestResponse::json(QByteArray(R"({"error":"down"})"), 503);
        if (path == QLatin1String("/1/messages.json"))
            return TestResponse::json(QByteArray(R"({"status":1})"));
        if (request.header("authorization") != "Bearer " + m_token.toUtf8())
            return TestResponse::json(QByteArray("{}"), 401);
        if (path == QLatin1String("/state"))
            return TestResponse::json(
                QByteArray(R"({"events":[],"acknowledged":[],"health":{"configured":true,)"
                           R"("sources":{},"snapshotAge":3,"delivery":"ok","scheduler":true,)"
                           R"("directSources":0}})"));
        return TestResponse::json(QByteArray(R"({"ok":true})"));
    });
}

QList<RecordedRequest> LoopbackServer::received(const QByteArray& path) const {
    QList<RecordedRequest> found;
    // The query is cut off before comparing, so "/state?x=1" counts as "/state".
    for (const RecordedRequest& request : m_http->requests()) {
        if (request.target.split('?').first() == path)
            found.append(request);
    }
    return found;
}

NotingKeyring::NotingKeyring(std::shared_ptr<QStringList> writes, QString refused,
                             QString unreadable)
    : m_writes(std::move(writes)), m_refused(std::move(refused)),
      m_unreadable(std::move(unreadable)) {}

// Passes through even for the unreadable account; only read() imitates a failing read.
QString NotingKeyring::get(const QString& account) const {
    return m_keyring->get(account);
}

// The account is noted before the refusal, so the list holds attempted writes, including refused
// ones. save() keeps the same order.
Result<Done, SecretError> NotingKeyring::set(const QString& account, const QString& value) {
    m_writes->append(account);
    if (account == m_refused)
        return SecretError::writeFailed;
    return m_keyring->set(account, value);
}

// Parameters are taken by value because a coroutine may be suspended after the caller's arguments
// are gone.
QCoro::Task<SecretAnswer> NotingKeyring::read(QString account) {
    if (account == m_unreadable)
        co_return SecretAnswer::unknown();
    co_return co_await m_keyring->read(std::move(account));
}

QCoro::Task<Result<Done, SecretError>> NotingKeyring::save(QString account, QString value) {
    m_writes->append(account);
    if (account == m_refused)
        co_return SecretError::writeFailed;
    co_return co_await m_keyring->save(std::move(account), std::move(value));
}

QList<CalendarOption> fiveCalendars() {
    return {
        {QStringLiteral("cal:work"), QStringLiteral("Work"), QStringLiteral("work@example.com")},
        {QStringLiteral("cal:home"), QStringLiteral("Home"), QStringLiteral("iCloud")},
        {QStringLiteral("cal:team"), QStringLiteral("Team"), QStringLiteral("work@example.com")},
        {QStringLiteral("cal:birthdays"), QStringLiteral("Birthdays"), QStringLiteral("Local")},
        {QStringLiteral("cal:family"), QStringLiteral("Family"), QStringLiteral("icloud")},
    };
}

void SettingsScreenTest::SetUp() {
    ASSERT_TRUE(insidePrivateSession()) << "run under scripts/with-keyring: this test writes "
                                           "credentials";
    ASSERT_TRUE(m_folder.isValid());
    // setPath() affects only QSettings objects made afterwards, so it has to come before the
    // Settings below.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_folder.filePath(QStringLiteral("settings")));
    m_settings = std::make_unique<Settings>();
    // The keyring outlives a single test, unlike the temporary folder, so values left by an
    // earlier test have to be overwritten here.
    for (const char* account : {"pushover-user", "pushover-token", "server-token"})
        ASSERT_TRUE(SecretCache::writeNow(QString::fromLatin1(account), QString()));

    QFile pinFile(pinPath());
    ASSERT_TRUE(pinFile.open(QIODevice::WriteOnly));
    pinFile.write(loopbackCertificate().der());
    pinFile.close();
}

// The model may be null, because gtest runs TearDown() even when SetUp() failed. A running refresh
// gets up to 20 seconds to end, then the global instance is cleared before the model it points to
// is destroyed. The servers go last so that they outlast the model's requests.
void SettingsScreenTest::TearDown() {
    if (m_model) {
        eventually([this] { return !m_model->isRefreshing(); }, std::chrono::seconds(20));
        AppModel::setInstance(nullptr);
        m_model.reset();
    }
    m_server.reset();
    m_pushover.reset();
}

QString SettingsScreenTest::pinPath() const {
    return m_folder.filePath(QStringLiteral("hourward-server.cer"));
}

void SettingsScreenTest::startModel() {
    AppServices services;
    services.clock = std::make_unique<ManualClock>(T0);
    services.settings = std::make_unique<Settings>();
    // The private keyring that the screen writes, read afresh so the model sees every write.
    services.secrets = SecretStore::keyring();
    // Clock, settings and secrets must be filled in by now because they are dereferenced here.
    // Moving `services` later moves the pointers, not the objects they own.
    services.network = NetworkLink::internet(*services.clock, *services.settings, *services.secrets,
                                             kRequestTimeout, {pinPath()});
    // The model ends up owning both fakes; the raw pointers kept for the tests are valid only
    // until the model is reset.
    auto calendar = std::make_unique<FakeCalendar>();
    m_calendar = calendar.get();
    services.calendar = std::move(calendar);
    auto fantastical = std::make_unique<FakeFantastical>();
    m_fantastical = fantastical.get();
    services.fantastical = std::move(fantastical);
    services.panels = std::make_unique<FakePanels>(std::make_shared<PanelLog>());
    services.sound = std::make_unique<FakeSound>(std::make_shared<int>(0));
    // No bus is connected under this name, so the connection is closed and the desktop's own
    // signals can't disturb a test.
    services.activity = std::make_unique<SystemActivity>(QDBusConnection(QStringLiteral("none")));
    services.wake = std::make_unique<SystemWake>(QDBusConnection(QStringLiteral("none")));
    services.loginItem = std::make_unique<FakeLoginItem>();
    services.ledgerPath = m_folder.filePath(QStringLiteral("acknowledgments.json"));
    services.tickInterval = std::chrono::hours(1);
    // Copied before the model is built, so a test has to change these two members before it calls
    // startModel().
    m_calendar->access = m_calendarAccess;
    m_calendar->calendarList = m_calendarList;
    m_model = std::make_unique<AppModel>(std::move(services), false);
    AppModel::setInstance(m_model.get());
    // wait() sees only signals emitted while it runs, so nothing may spin the event loop between
    // building the model and this point.
    QSignalSpy refreshed(m_model.get(), &AppModel::refreshFinished);
    ASSERT_TRUE(refreshed.wait(30000)) << "the first refresh did not end";
}

std::unique_ptr<SettingsController> SettingsScreenTest::controller(const QString& refused,
                                                                   const QString& unreadable) {
    // Held by pointer, so a keyring keeps its address when the vector grows for another screen.
    // All of them note into the one `m_writes` list.
    m_screenKeyrings.push_back(std::make_unique<NotingKeyring>(m_writes, refused, unreadable));
    SettingsServices services;
    services.settings = &m_model->settings();
    services.secrets = m_screenKeyrings.back().get();
    services.network = m_model->network();
    // The answer is copied now; changing `m_chosenFolder` afterwards doesn't affect this
    // controller.
    services.folderChooser = std::make_unique<AnsweringChooser>(m_chosenFolder);
    services.openURL = [this](const QUrl& url) {
        m_opened.append(url);
    };
    auto made = std::make_unique<SettingsController>(std::move(services));
    made->setModel(m_model.get());
    EXPECT_TRUE(finish(made->loadCredentials()));
    return made;
}

LoopbackServer& SettingsScreenTest::server() {
    m_server = std::make_unique<LoopbackServer>(loopbackCertificate(), kServerToken);
    m_settings->setServerURL(m_server->url());
    EXPECT_TRUE(SecretCache::writeNow(QStringLiteral("server-token"), kServerToken));
    return *m_server;
}

// The message path is answered ahead of the bearer check, so this server needs no token.
LoopbackServer& SettingsScreenTest::pushover() {
    m_pushover = std::make_unique<LoopbackServer>(loopbackCertificate(), QString());
    m_settings->setPushoverAPIHost(m_pushover->authority());
    return *m_pushover;
}
