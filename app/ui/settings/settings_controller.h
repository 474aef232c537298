#pragma once

#include "app/model/app_model.h"
#include "app/ui/settings/settings_services.h"
#include "core/credentials.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <utility>

// The settings screen's state and actions; the view only binds to it. The persisted fields write
// the settings on every change; the three secrets are read from the keyring once, in the
// background, when the controller is created, and written back only by the save step, which
// writes only the fields the user changed: a field the keyring could not read is never written
// blank, and a value another program stored meanwhile is not overwritten with an older one. The
// asynchronous actions run as tasks on the main thread that nothing waits for; each one reports
// through the model's notice, so the last to finish has the final word. A task outlives a screen
// closed meanwhile: it holds only the model and the application's link.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString serverURL READ serverURL WRITE setServerURL NOTIFY serverURLChanged)
    Q_PROPERTY(bool uploadSnapshot READ uploadSnapshot WRITE setUploadSnapshot NOTIFY
                   uploadSnapshotChanged)
    Q_PROPERTY(bool soundEnabled READ soundEnabled WRITE setSoundEnabled NOTIFY soundEnabledChanged)
    Q_PROPERTY(QString userKey READ userKey WRITE setUserKey NOTIFY userKeyChanged)
    Q_PROPERTY(QString appToken READ appToken WRITE setAppToken NOTIFY appTokenChanged)
    Q_PROPERTY(QString serverToken READ serverToken WRITE setServerToken NOTIFY serverTokenChanged)
    // The accounts ("pushover-user", "pushover-token", "server-token") the keyring could not read
    // when the screen opened; their fields are empty and say so.
    Q_PROPERTY(QStringList unreadableCredentials READ unreadableCredentials NOTIFY
                   unreadableCredentialsChanged)
    Q_PROPERTY(
        QString userAddresses READ userAddresses WRITE setUserAddresses NOTIFY userAddressesChanged)
    Q_PROPERTY(bool serverConfigured READ serverConfigured NOTIFY serverConfiguredChanged)
    // Tone.Kind of the server's status dot.
    Q_PROPERTY(int serverTone READ serverTone NOTIFY serverToneChanged)
    // [{account, calendars: [{id, name, account, included}]}], in display order.
    Q_PROPERTY(QVariantList accountGroups READ accountGroupsForView NOTIFY calendarsChanged)
    // "3 of 5 calendars included".
    Q_PROPERTY(QString includedSummary READ includedSummary NOTIFY calendarsChanged)
    Q_PROPERTY(QUrl registrationURL READ registrationURL CONSTANT)

public:
    // A screen made by QML: it takes the application's services from the first model it is
    // handed, and shows empty fields until then.
    explicit SettingsController(QObject* parent = nullptr);
    explicit SettingsController(SettingsServices services, QObject* parent = nullptr);
    ~SettingsController() override;

    [[nodiscard]] AppModel* model() const { return m_model; }
    void setModel(AppModel* model);

    [[nodiscard]] QString serverURL() const;
    void setServerURL(const QString& url);
    [[nodiscard]] bool uploadSnapshot() const;
    void setUploadSnapshot(bool upload);
    [[nodiscard]] bool soundEnabled() const;
    void setSoundEnabled(bool enabled);

    [[nodiscard]] const QString& userKey() const { return m_userKey.text; }
    void setUserKey(const QString& key);
    [[nodiscard]] const QString& appToken() const { return m_appToken.text; }
    void setAppToken(const QString& token);
    [[nodiscard]] const QString& serverToken() const { return m_serverToken.text; }
    void setServerToken(const QString& token);
    [[nodiscard]] QStringList unreadableCredentials() const;

    // The user's own addresses, comma-separated as typed.
    [[nodiscard]] QString userAddresses() const;
    void setUserAddresses(const QString& text);

    [[nodiscard]] bool serverConfigured() const;
    [[nodiscard]] int serverTone() const;
    [[nodiscard]] const QSet<QString>& excluded() const { return m_excluded; }
    [[nodiscard]] QString includedSummary() const;
    [[nodiscard]] static QUrl registrationURL();

    // Includes or excludes one calendar, stores the whole exclusion list and starts a refresh.
    Q_INVOKABLE void setCalendarIncluded(const QString& id, bool included);
    // Starts the save step: trims the secrets the user changed and stores them in order; the
    // notice tells which were saved and which were not. The fields keep their text as typed.
    Q_INVOKABLE void saveCredentials();
    // Saves, then, when every change was saved, starts the test message (through the server when
    // one is configured).
    Q_INVOKABLE void sendTest();
    // Saves, then starts handing the Pushover credentials to the server and refreshing.
    Q_INVOKABLE void saveAndConnect();
    // Asks for Fantastical's folder; refreshes when one was granted.
    Q_INVOKABLE void connectFantasticalFolder();
    Q_INVOKABLE void refreshCalendars();
    Q_INVOKABLE void openRegistrationPage();

    // The tasks the actions start, for callers that wait for them (tests).
    // Reads the three secrets; the screen's fields fill in as they come.
    QCoro::Task<> loadCredentials();
    // The save step; true when every changed field was saved.
    QCoro::Task<bool> save();
    QCoro::Task<> saveThenTest();
    QCoro::Task<> connectAfterSaving();
    QCoro::Task<> testSend();
    QCoro::Task<> connectStep();
    QCoro::Task<> removeSharedSchedule();

Q_SIGNALS:
    void modelChanged();
    void serverURLChanged();
    void uploadSnapshotChanged();
    void soundEnabledChanged();
    void userKeyChanged();
    void appTokenChanged();
    void serverTokenChanged();
    void unreadableCredentialsChanged();
    void userAddressesChanged();
    void serverConfiguredChanged();
    void serverToneChanged();
    void calendarsChanged();

private:
    // Reads the secrets and the excluded calendars, once the services are there.
    void open();
    void setNotice(const QString& notice);
    [[nodiscard]] QVariantList accountGroupsForView() const;

    // One secret as the screen holds it.
    struct Credential {
        Credential(QString accountName, QString shownName)
            : account(std::move(accountName)), name(std::move(shownName)) {}

        QString account;
        // What a user reads in the partial-save notice.
        QString name;
        QString text;
        // As last read from or saved to the keyring.
        QString stored;
        bool edited = false;
        bool unreadable = false;
    };
    void edit(Credential& field, const QString& text, void (SettingsController::*changed)());

    SettingsServices m_services;
    QPointer<AppModel> m_model;
    Credential m_userKey{QString(KeyringAccount::pushoverUser),
                         QStringLiteral("Pushover user key")};
    Credential m_appToken{QString(KeyringAccount::pushoverToken),
                          QStringLiteral("Pushover application token")};
    Credential m_serverToken{QString(KeyringAccount::serverToken),
                             QStringLiteral("server access token")};
    QSet<QString> m_excluded;
};
