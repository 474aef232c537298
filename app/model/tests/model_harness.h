#pragma once

#include "app/model/app_model.h"
#include "https_test_server.h"
#include "model_fakes.h"
#include "test_certificates.h"
#include "testing/bounded_wait.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const Meeting& meeting, std::ostream* out);
void PrintTo(const AlertRecord& record, std::ostream* out);
void PrintTo(const CalendarOption& calendar, std::ostream* out);
void PrintTo(const QJsonObject& object, std::ostream* out);

// ---- The user's server and Pushover, as real HTTPS servers on 127.0.0.1 ----

// The user's server: answers "state" from the fields below, records snapshots and
// acknowledgments, and fails every request with 503 while `down`.
class FakeUserServer {
public:
    explicit FakeUserServer(const TestCertificate& certificate);

    QList<Meeting> events;
    QStringList acknowledged;
    QJsonObject health;
    bool down = false;
    // Requests to these endpoints fail while the others work.
    QStringList failing;

    HttpsTestServer& http() { return *m_http; }
    QString url() const { return m_http->url().toString(); }
    // Bodies received at one endpoint ("state", "snapshot", "ack"), oldest first.
    [[nodiscard]] QList<QJsonObject> received(const QString& endpoint) const;
    [[nodiscard]] int count(const QString& endpoint) const {
        return int(received(endpoint).size());
    }
    [[nodiscard]] QStringList acknowledgedIDs() const;

    static QJsonObject healthyReport();

private:
    std::unique_ptr<HttpsTestServer> m_http;
};

// Pushover: accepts messages the service would accept for the user key kPushoverUser (answering
// with a fresh receipt) and refuses the others with 400, answers receipt queries from `receipts`,
// and accepts cancellations. While `overQuota`, messages get 429 (too many requests).
class FakePushover {
public:
    explicit FakePushover(const TestCertificate& certificate);

    struct ReceiptState {
        int acknowledged = 0;
        int expired = 0;
    };
    QHash<QString, ReceiptState> receipts;
    bool down = false;
    bool overQuota = false;

    HttpsTestServer& http() { return *m_http; }
    QString host() const { return m_http->authority(); }
    // The form fields of each message sent.
    [[nodiscard]] QList<QHash<QString, QString>> messages() const;
    [[nodiscard]] QStringList paths(const QByteArray& method) const;
    // Receipt polls received.
    [[nodiscard]] int receiptQueries() const;

private:
    std::unique_ptr<HttpsTestServer> m_http;
    int m_nextReceipt = 0;
};

// ---- The harness ----

inline constexpr double T0 = 1'900'000'000; // a fixed "now" at the start of every test

inline const QString kServerToken = QStringLiteral("s3rv3r-t0ken-0123456789abcdefghij");
inline const QString kPushoverUser = QStringLiteral("uQiRzpo4DXghDmr9QzzfQu27cmVRsG");
inline const QString kPushoverToken = QStringLiteral("azGDORePK8gMaC0QOYAMyEEuzJnyUi");

// A meeting with a Zoom link (alerts by default) and a 64-hex id made from `uid`.
Meeting videoMeeting(const QString& uid, double start,
                     const QString& title = QStringLiteral("Design review"));
// A meeting without any link (alerts only when switched on).
Meeting plainMeeting(const QString& uid, double start,
                     const QString& title = QStringLiteral("Lunch"));
FantasticalSnapshot snapshotOf(const QList<Meeting>& events, double cacheModifiedAt = T0);

// Each test gets its own settings, data folder, keyring, pinned certificate and clock. The model
// is built by `start()`, whose services the test may adjust first through `services`; its network
// link reaches the loopback servers with the settings and secrets the model is given, and gives up
// on a request after 5 seconds so a fault shows before the test's own limit.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the model with the stand-ins and waits for its first refresh to end.
    void start(bool preview = false);
    // Builds the model without waiting for anything.
    void build(bool preview = false);
    // Ends the model (as a quit would) after letting its running work finish.
    void stop();
    // Ends the model and prepares new stand-ins (same folder, settings and keyring, the clock
    // where it was) for the next `start()`.
    void restart();

    // A user server / Pushover on 127.0.0.1 that the settings point at.
    FakeUserServer& userServer(bool uploadSnapshot = false);
    FakePushover& pushover();

    // Moves the clock to `at` and runs one whole tick.
    bool tickAt(double at);
    // Lets the event loop run for `milliseconds` (for asserting that nothing happens).
    void idle(int milliseconds = 100);

    Settings& settings() { return *m_settings; }
    AppModel& model() { return *m_model; }
    QString ledgerPath() const;
    void writeLedger(const QByteArray& bytes);

    QTemporaryDir m_folder;
    ManualClock* m_clock = nullptr;
    FakeCalendar* m_calendar = nullptr;
    FakeFantastical* m_fantastical = nullptr;
    FakeLoginItem* m_login = nullptr;
    std::shared_ptr<SecretValues> m_secrets = std::make_shared<SecretValues>();
    std::shared_ptr<PanelLog> m_panels = std::make_shared<PanelLog>();
    std::shared_ptr<int> m_sounds = std::make_shared<int>(0);
    // Adjusted by the test before `start()`; consumed by it.
    AppServices services;

    std::unique_ptr<FakeUserServer> m_server;
    std::unique_ptr<FakePushover> m_pushover;
    std::unique_ptr<AppModel> m_model;

private:
    void prepareServices();
    [[nodiscard]] QString pinPath() const;

    std::unique_ptr<Settings> m_settings;
};
