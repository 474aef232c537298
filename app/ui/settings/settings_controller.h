#pragma once

#include "app/model/app_model.h"
#include "app/ui/settings/settings_services.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The settings screen's state and actions; the view only binds to it. The persisted fields write
// the settings on every change; the three secrets are read from the keyring once, when the
// controller is created, and written back only by the save step. The asynchronous actions run as
// tasks on the main thread that nothing waits for; each one reports through the model's notice,
// so the last to finish has the final word. A task outlives a screen closed meanwhile: it holds
// only the model.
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
    // Uses the services of `servicesFactory()`: how screens made by QML get theirs.
    explicit SettingsController(QObject* parent = nullptr);
    explicit SettingsController(SettingsServices services, QObject* parent = nullptr);
    ~SettingsController() override;

    // Makes the services of every controller created from QML from now on; the application
    // keeps the default (SettingsServices::system). An empty function restores the default.
    static void setServicesFactory(std::function<SettingsServices()> factory);

    [[nodiscard]] AppModel* model() const { return m_model; }
    void setModel(AppModel* model);

    [[nodiscard]] QString serverURL() const;
    void setServerURL(const QString& url);
    [[nodiscard]] bool uploadSnapshot() const;
    void setUploadSnapshot(bool upload);
    [[nodiscard]] bool soundEnabled() const;
    void setSoundEnabled(bool enabled);

    [[nodiscard]] const QString& userKey() const { return m_userKey; }
    void setUserKey(const QString& key);
    [[nodiscard]] const QString& appToken() const { return m_appToken; }
    void setAppToken(const QString& token);
    [[nodiscard]] const QString& serverToken() const { return m_serverToken; }
    void setServerToken(const QString& token);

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
    // Trims the three secrets and stores them in order, stopping at the first the keyring
    // refuses; the notice tells which way it went. The fields keep their text as typed.
    Q_INVOKABLE bool saveCredentials();
    // Saves, then starts the test message (through the server when one is configured).
    Q_INVOKABLE void sendTest();
    // Saves, then starts handing the Pushover credentials to the server and refreshing.
    Q_INVOKABLE void saveAndConnect();
    // Asks for Fantastical's folder; refreshes when one was granted.
    Q_INVOKABLE void connectFantasticalFolder();
    Q_INVOKABLE void refreshCalendars();
    Q_INVOKABLE void openRegistrationPage();

    // The tasks the actions start, for callers that wait for them (tests).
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
    void userAddressesChanged();
    void serverConfiguredChanged();
    void serverToneChanged();
    void calendarsChanged();

private:
    void setNotice(const QString& notice);
    [[nodiscard]] QVariantList accountGroupsForView() const;
    // What the screen's requests carry: the settings and credentials as they stand now.
    [[nodiscard]] NetworkAccess networkAccess() const;

    SettingsServices m_services;
    QPointer<AppModel> m_model;
    QString m_userKey;
    QString m_appToken;
    QString m_serverToken;
    QSet<QString> m_excluded;
};
