#pragma once

#include "app/model/app_model.h"
#include "app/ui/settings/settings_controller.h"
#include "https_test_server.h"
#include "model_fakes.h"
#include "test_certificates.h"
#include "testing/bounded_wait.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Five calendars in three accounts, in the model's order.
QList<CalendarOption> fiveCalendars();

inline constexpr double T0 = 1'900'000'000;

inline const QString kUserKey = QStringLiteral("uQiRzpo4DXghDmr9QzzfQu27cmVRsG");
inline const QString kAppToken = QStringLiteral("azGDORePK8gMaC0QOYAMyEEuzJnyUi");
inline const QString kServerToken = QStringLiteral("s3rv3r-t0ken-0123456789abcdefghij-xyz");

// The user's server on 127.0.0.1: answers "state" with a healthy, empty schedule and every POST
// with {"ok":true}, except the endpoints listed in `failing`, which answer 503. Accepts only the
// bearer token it was given.
class LoopbackServer {
public:
    LoopbackServer(const TestCertificate& certificate, QString token);

    QStringList failing;

    [[nodiscard]] QString url() const { return m_http->url().toString(); }
    [[nodiscard]] QString authority() const { return m_http->authority(); }
    // The requests to one path ("/state", "/1/messages.json"), oldest first.
    [[nodiscard]] QList<RecordedRequest> received(const QByteArray& path) const;

private:
    std::unique_ptr<HttpsTestServer> m_http;
    QString m_token;
};

// The private keyring, with each write noted, the writes of one account refused and the reads of
// one account failing: a keyring that fails part-way through cannot be produced with the real
// daemon on demand.
class NotingKeyring final : public SecretStore {
public:
    NotingKeyring(std::shared_ptr<QStringList> writes, QString refused, QString unreadable = {});
    [[nodiscard]] QString get(const QString& account) const override;
    [[nodiscard]] Result<Done, SecretError> set(const QString& account,
                                                const QString& value) override;
    QCoro::Task<SecretAnswer> read(QString account) override;
    QCoro::Task<Result<Done, SecretError>> save(QString account, QString value) override;

private:
    std::unique_ptr<SecretStore> m_keyring = SecretStore::keyring();
    std::shared_ptr<QStringList> m_writes;
    QString m_refused;
    QString m_unreadable;
};

// The folder chooser, answering with `answer` (absent: the user cancelled).
class AnsweringChooser final : public FolderChooser {
public:
    explicit AnsweringChooser(std::optional<QString> answer) : m_answer(std::move(answer)) {}
    std::optional<QString> chooseFolder(const Request&) override { return m_answer; }

private:
    std::optional<QString> m_answer;
};

// Each test gets its own settings file, a model over stand-in calendar sources, the private
// keyring cleared of the three credentials, and the pinned certificate of the loopback servers.
// Runs only under scripts/with-keyring.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the model and waits for its first refresh.
    void startModel();
    // A controller over the private keyring, once it has read the secrets; `refused` names an
    // account whose write fails, `unreadable` one whose read fails.
    std::unique_ptr<SettingsController> controller(const QString& refused = {},
                                                   const QString& unreadable = {});
    // The user's server, with the address in the settings and its token in the keyring.
    LoopbackServer& server();
    // A Pushover service on 127.0.0.1 that the settings point at.
    LoopbackServer& pushover();

    AppModel& model() { return *m_model; }
    Settings& settings() { return *m_settings; }

    QTemporaryDir m_folder;
    std::unique_ptr<Settings> m_settings;
    FakeCalendar* m_calendar = nullptr;
    FakeFantastical* m_fantastical = nullptr;
    std::shared_ptr<QStringList> m_writes = std::make_shared<QStringList>();
    std::optional<QString> m_chosenFolder;
    // What the calendar store offers when the model starts.
    bool m_calendarAccess = true;
    QList<CalendarOption> m_calendarList = fiveCalendars();
    QList<QUrl> m_opened;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<LoopbackServer> m_pushover;
    // The keyrings of the screens made here; they stand for the application's and so outlive
    // the screens.
    std::vector<std::unique_ptr<NotingKeyring>> m_screenKeyrings;
    std::unique_ptr<AppModel> m_model;

private:
    // The pinned certificate of the loopback servers; requests give up after 5 seconds so a fault
    // shows before a test's own limit.
    [[nodiscard]] QString pinPath() const;
    static constexpr std::chrono::seconds kRequestTimeout{5};
};
