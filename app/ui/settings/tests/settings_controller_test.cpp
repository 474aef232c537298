// The settings screen's actions against real parts: the private keyring, the user's server and
// Pushover as HTTPS servers on 127.0.0.1, the settings file, and the model's refresh.

#include "settings_fixture.h"

#include "app/keyring/secret_cache.h"
#include "app/keyring/secrets.h"
#include "app/ui/tone.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kSaved = QStringLiteral("Credentials saved in your keyring.");
const QString kSaveFailed = QStringLiteral("Your keyring could not save the credentials.");
const QString kTestAccepted =
    QStringLiteral("Test accepted by Pushover. Confirm it appeared on your phone.");
const QString kTestFailed =
    QStringLiteral("Test failed. Check the application token and connection.");
const QString kConnectFailed =
    QStringLiteral("Credentials saved locally. Could not configure phone delivery on your server.");
const QString kRemoveFailed = QStringLiteral(
    "Could not remove the shared schedule from your server. Reconnect before turning sharing off.");

// %1 takes the saved names joined with ", " and %2 the refused one, as in "Saved in your keyring:
// Pushover user key. Not saved: Pushover application token."
const QString kPartlySaved = QStringLiteral("Saved in your keyring: %1. Not saved: %2.");

// The save step's answer, for `finish`.
QCoro::Task<> saveInto(SettingsController& settings, bool& saved) {
    // Both arguments are references used after the suspension, so the caller must keep them alive
    // until `finish` returns.
    saved = co_await settings.save();
}

// Asks the keyring itself rather than the controller, so the checks see what was written and not
// what a field holds.
QString stored(const char* account) {
    return Secrets::get(QString::fromLatin1(account));
}

// Full decoding turns percent escapes back into plain text, so values can be compared directly.
// QUrlQuery leaves "+" as it is, so the space in a title must arrive as an escape. If a key comes
// twice, the later value wins.
QHash<QString, QString> formOf(const RecordedRequest& request) {
    QHash<QString, QString> form;
    for (const auto& [key, value] :
         QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded))
        form.insert(key, value);
    return form;
}

} // namespace

// ---- The save step ----

TEST_F(SettingsScreenTest, SavingTrimsEachSecretAndWritesThemInOrder) {
    startModel();
    // Counted once the model is up and before the controller exists, so the difference belongs to
    // the screen. It is compared before stored() is used, because that calls the keyring from the
    // test's own thread.
    const int mainThreadCalls = Secrets::mainThreadCalls();
    auto settings = controller();
    settings->setUserKey(QStringLiteral("  ") + kUserKey + QStringLiteral(" \n"));
    settings->setAppToken(QStringLiteral("\t") + kAppToken);
    settings->setServerToken(kServerToken + QStringLiteral("\r\n"));

    bool saved = false;
    ASSERT_TRUE(finish(saveInto(*settings, saved)));
    EXPECT_TRUE(saved);
    // The screen read and wrote the keyring on the keyring's own threads only.
    EXPECT_EQ(Secrets::mainThreadCalls(), mainThreadCalls);

    EXPECT_EQ(*m_writes, (QStringList{"pushover-user", "pushover-token", "server-token"}));
    EXPECT_EQ(stored("pushover-user"), kUserKey);
    EXPECT_EQ(stored("pushover-token"), kAppToken);
    EXPECT_EQ(stored("server-token"), kServerToken);
    EXPECT_EQ(model().notice(), kSaved);
    // The fields keep what the user typed.
    EXPECT_EQ(settings->userKey(), QStringLiteral("  ") + kUserKey + QStringLiteral(" \n"));
    EXPECT_EQ(settings->appToken(), QStringLiteral("\t") + kAppToken);
}

// Every changed field is tried; the notice names what was saved and what was not.
TEST_F(SettingsScreenTest, ARefusedWriteIsReportedWithWhatWasSaved) {
    startModel();
    const QStringList order{"pushover-user", "pushover-token", "server-token"};
    const QStringList names{"Pushover user key", "Pushover application token",
                            "server access token"};
    const QStringList fresh{kUserKey, kAppToken, kServerToken};
    // Each round refuses another account. With refused = 1, "pushover-token" stays "old", the
    // other two become fresh, and the notice lists "Pushover user key, server access token" as
    // saved and "Pushover application token" as not saved.
    for (qsizetype refused = 0; refused < order.size(); ++refused) {
        SCOPED_TRACE(order[refused].toStdString());
        // Starting from "old" makes all three fresh values count as changes, and keeps a value
        // saved in an earlier round from passing for a new write.
        for (const QString& account : order)
            ASSERT_TRUE(SecretCache::writeNow(account, QStringLiteral("old")));
        m_writes->clear();
        model().setNotice(QString());

        auto settings = controller(order[refused]);
        settings->setUserKey(fresh[0]);
        settings->setAppToken(fresh[1]);
        settings->setServerToken(fresh[2]);
        // Starts as true, so the check below proves that the save step set it to false.
        bool saved = true;
        ASSERT_TRUE(finish(saveInto(*settings, saved)));
        EXPECT_FALSE(saved);

        // The refused write is logged too, and the accounts after it are still tried.
        EXPECT_EQ(*m_writes, order);
        QStringList savedNames = names;
        savedNames.removeAt(refused);
        for (qsizetype i = 0; i < order.size(); ++i)
            EXPECT_EQ(Secrets::get(order[i]), i == refused ? QStringLiteral("old") : fresh[i]);
        EXPECT_EQ(model().notice(),
                  kPartlySaved.arg(savedNames.join(QStringLiteral(", ")), names[refused]));
    }
}

// Only what the user changed is written: a field the keyring could not read is not written
// blank, and a value another program stored since the screen opened is not put back.
TEST_F(SettingsScreenTest, OnlyChangedFieldsAreWritten) {
    startModel();
    ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("pushover-token"), kAppToken));
    ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("server-token"), QStringLiteral("old")));
    // The first argument names the account whose write is refused, here none, and the second the
    // account that cannot be read. The unreadable field opens blank although the keyring holds a
    // token.
    auto settings = controller(QString(), QStringLiteral("pushover-token"));
    EXPECT_EQ(settings->unreadableCredentials(), QStringList{QStringLiteral("pushover-token")});
    EXPECT_EQ(settings->appToken(), QString());
    EXPECT_EQ(settings->serverToken(), QStringLiteral("old"));

    // "hourward --set-secret" while the screen is open.
    ASSERT_TRUE(Secrets::set(QStringLiteral("server-token"), kServerToken));
    settings->setUserKey(kUserKey);
    bool saved = false;
    ASSERT_TRUE(finish(saveInto(*settings, saved)));
    EXPECT_TRUE(saved);
    // One write for three fields: the token field is blank and the server field still holds "old",
    // but neither was touched, so the newer values in the keyring survive.
    EXPECT_EQ(*m_writes, QStringList{QStringLiteral("pushover-user")});
    EXPECT_EQ(stored("pushover-token"), kAppToken);
    EXPECT_EQ(stored("server-token"), kServerToken);

    // A field typed again after a failed read is written, and no longer marked.
    settings->setAppToken(kAppToken.left(29) + QStringLiteral("x"));
    ASSERT_TRUE(finish(saveInto(*settings, saved)));
    EXPECT_EQ(stored("pushover-token"), kAppToken.left(29) + QStringLiteral("x"));
    EXPECT_TRUE(settings->unreadableCredentials().isEmpty());
}

TEST_F(SettingsScreenTest, SecretsAreReadWhenTheScreenOpensAndWrittenOnlyBySaving) {
    startModel();
    ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("pushover-user"), kUserKey));
    ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("server-token"), kServerToken));

    auto settings = controller();
    EXPECT_EQ(settings->userKey(), kUserKey);
    EXPECT_EQ(settings->appToken(), QString());
    EXPECT_EQ(settings->serverToken(), kServerToken);

    // Read once: a change in the keyring while the screen is open does not reach it.
    ASSERT_TRUE(Secrets::set(QStringLiteral("pushover-user"), QStringLiteral("changed")));
    // That nothing changes cannot be polled for, so a short pause gives an unwanted update time to
    // arrive.
    QTest::qWait(100);
    EXPECT_EQ(settings->userKey(), kUserKey);

    // Typing, switching and leaving the screen write nothing.
    settings->setUserKey(QStringLiteral("typed"));
    settings->setSoundEnabled(false);
    // Destroying the controller stands for leaving the screen, with "typed" still unsaved in the
    // field.
    settings.reset();
    // The log is empty although the test itself wrote to the keyring above, so it records the
    // screen's writes only.
    EXPECT_TRUE(m_writes->isEmpty());
    EXPECT_EQ(stored("pushover-user"), QStringLiteral("changed"));
}

// ---- The test message ----

TEST_F(SettingsScreenTest, TheTestGoesThroughTheServerWithTheSavedToken) {
    LoopbackServer& userServer = server();
    startModel();
    auto settings = controller();
    settings->setServerToken(kServerToken + QStringLiteral(" "));

    // sendTest() starts the work and returns at once, so its effects are polled for. testSend(),
    // used further down, is a task that can be awaited to its end.
    settings->sendTest();
    ASSERT_TRUE(eventually([&] { return userServer.received("/test").size() == 1; }));
    const RecordedRequest request = userServer.received("/test").first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.body, QByteArray("{}"));
    // The field ends in a blank that the header must not carry, so the token is trimmed before it
    // is sent.
    EXPECT_EQ(request.header("authorization"), "Bearer " + kServerToken.toUtf8());
    ASSERT_TRUE(eventually([&] { return model().notice() == kTestAccepted; }));

    // The name in `failing` matches the request's path without its leading slash; from here on the
    // server refuses the test.
    userServer.failing = QStringList{QStringLiteral("test")};
    ASSERT_TRUE(finish(settings->testSend()));
    EXPECT_EQ(model().notice(), kTestFailed);
}

TEST_F(SettingsScreenTest, WithoutAServerTheTestIsPushedDirectly) {
    LoopbackServer& service = pushover();
    startModel();
    auto settings = controller();
    settings->setUserKey(kUserKey);
    settings->setAppToken(kAppToken + QStringLiteral("\n"));

    settings->sendTest();
    ASSERT_TRUE(eventually([&] { return model().notice() == kTestAccepted; }));
    const QList<RecordedRequest> messages = service.received("/1/messages.json");
    ASSERT_EQ(messages.size(), 1);
    const QHash<QString, QString> form = formOf(messages.first());
    EXPECT_EQ(form.value("user"), kUserKey);
    EXPECT_EQ(form.value("token"), kAppToken);
    EXPECT_EQ(form.value("title"), QStringLiteral("Hourward test"));
    EXPECT_EQ(form.value("priority"), QStringLiteral("1"));
    EXPECT_FALSE(form.contains("tags"));

    service.failing = QStringList{QStringLiteral("1/messages.json")};
    ASSERT_TRUE(finish(settings->testSend()));
    EXPECT_EQ(model().notice(), kTestFailed);

    // A key of the wrong length sends nothing and fails.
    settings->setUserKey(kUserKey.left(29));
    bool saved = false;
    ASSERT_TRUE(finish(saveInto(*settings, saved)));
    ASSERT_TRUE(saved);
    // The service accepts messages again, so the failure that follows can only come from the key.
    service.failing.clear();
    ASSERT_TRUE(finish(settings->testSend()));
    EXPECT_EQ(model().notice(), kTestFailed);
    // The two are the accepted message and the one the service refused; the attempt with the short
    // key added none.
    EXPECT_EQ(service.received("/1/messages.json").size(), 2);
}

TEST_F(SettingsScreenTest, TwoQuickPressesEachReportAndTheLastToFinishHasTheWord) {
    LoopbackServer& userServer = server();
    startModel();
    auto settings = controller();
    settings->setServerToken(kServerToken);
    userServer.failing = QStringList{QStringLiteral("test")};
    settings->sendTest();
    settings->sendTest();
    // Both run to their end without waiting for each other.
    ASSERT_TRUE(eventually([&] { return userServer.received("/test").size() == 2; }));
    // Both presses fail in the same way, so the expected notice does not depend on which of them
    // ends last.
    ASSERT_TRUE(eventually([&] { return model().notice() == kTestFailed; }));
}

TEST_F(SettingsScreenTest, NoTestIsSentAfterAFailedSave) {
    LoopbackServer& service = pushover();
    startModel();
    auto settings = controller(QStringLiteral("pushover-token"));
    settings->setUserKey(kUserKey);
    settings->setAppToken(kAppToken);
    // The save step fails on the application token, so the run stops before sending and the save's
    // own notice stays. The server token was not changed and is therefore named in neither half.
    ASSERT_TRUE(finish(settings->saveThenTest()));
    EXPECT_EQ(model().notice(), kPartlySaved.arg(QStringLiteral("Pushover user key"),
                                                 QStringLiteral("Pushover application token")));
    EXPECT_TRUE(service.received("/1/messages.json").isEmpty());
}

// ---- Save and connect ----

TEST_F(SettingsScreenTest, SaveAndConnectHandsOverOnlyKeysOfThirtyCharactersOnceTrimmed) {
    // The length is checked after trimming: thirty characters and a blank make 31 typed but 30
    // kept, which is handed over, while 29 are not. A short token is still saved, and the notice
    // is the same in all three cases.
    struct Case {
        const char* name;
        QString user;
        QString token;
        bool handedOver;
    };
    const Case cases[] = {
        {"both exact", kUserKey, kAppToken, true},
        {"trailing space, trimmed as everywhere", kUserKey + QStringLiteral(" "), kAppToken, true},
        {"short token", kUserKey, kAppToken.left(29), false},
    };
    LoopbackServer& userServer = server();
    startModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = controller();
        settings->setUserKey(c.user);
        settings->setAppToken(c.token);
        settings->setServerToken(kServerToken);
        // The cases share one server whose log keeps growing, so each compares with the counts
        // from before its own run.
        const auto handed = userServer.received("/pushover").size();
        const auto states = userServer.received("/state").size();

        settings->saveAndConnect();
        // isRefreshing() is also false before a refresh begins, so a new "/state" request is
        // awaited first as the sign that one has started. Waiting it out also gives a wrong
        // handover time to show up.
        ASSERT_TRUE(eventually([&] { return userServer.received("/state").size() > states; }));
        ASSERT_TRUE(eventually([&] { return model().notice() == kSaved; }));
        ASSERT_TRUE(eventually([&] { return !model().isRefreshing(); }));

        const QList<RecordedRequest> pushover = userServer.received("/pushover");
        ASSERT_EQ(pushover.size(), handed + (c.handedOver ? 1 : 0));
        if (c.handedOver) {
            const QJsonObject body = QJsonDocument::fromJson(pushover.last().body).object();
            // Comparing the whole object checks that the body has these two members, trimmed, and
            // no others.
            EXPECT_EQ(body, (QJsonObject{{"user", kUserKey}, {"token", kAppToken}}));
        }
        // Trimmed in the keyring whatever was handed over.
        EXPECT_EQ(stored("pushover-user"), kUserKey);
        EXPECT_EQ(model().notice(), kSaved);
    }
}

TEST_F(SettingsScreenTest, AServerThatRefusesTheCredentialsLeavesThemSavedLocally) {
    LoopbackServer& userServer = server();
    userServer.failing = QStringList{QStringLiteral("pushover")};
    startModel();
    auto settings = controller();
    settings->setUserKey(kUserKey);
    settings->setAppToken(kAppToken);
    settings->setServerToken(kServerToken);

    ASSERT_TRUE(finish(settings->connectStep()));
    EXPECT_EQ(model().notice(), kConnectFailed);
    // The refused handover is sent once and not repeated.
    EXPECT_EQ(userServer.received("/pushover").size(), 1);
}

// ---- Sharing the schedule ----

TEST_F(SettingsScreenTest, TurningSharingOffClearsTheServersCopyOnce) {
    LoopbackServer& userServer = server();
    // Sharing is on before the controller is made, so switching it off below is a real change.
    settings().setUploadMacSnapshot(true);
    startModel();
    auto settings = controller();
    // Ordinary uploads may use the same path, so only a body with an empty event list counts as a
    // clearing.
    auto cleared = [&] {
        qsizetype n = 0;
        for (const RecordedRequest& request : userServer.received("/snapshot"))
            n += request.body == QByteArray(R"({"events":[]})") ? 1 : 0;
        return n;
    };
    const auto clearedBefore = cleared();
    const auto states = userServer.received("/state").size();

    settings->setUploadSnapshot(false);
    // The local `settings` is the controller and hides the fixture's function of that name, hence
    // `this->`. The setting is already stored here, before the server has been waited for.
    EXPECT_FALSE(this->settings().uploadMacSnapshot());
    ASSERT_TRUE(eventually([&] { return userServer.received("/state").size() > states; }));
    ASSERT_TRUE(eventually([&] { return !model().isRefreshing(); }));
    EXPECT_EQ(cleared(), clearedBefore + 1);

    // Off again, or back on: nothing is sent from here (the next refresh uploads).
    settings->setUploadSnapshot(false);
    settings->setUploadSnapshot(true);
    EXPECT_TRUE(this->settings().uploadMacSnapshot());
    // Nothing is expected to happen, so there is no condition to wait for; the pause leaves time
    // for a stray request or refresh. The count must stay at one clearing, since the second "off"
    // changed nothing.
    QTest::qWait(200);
    EXPECT_EQ(cleared(), clearedBefore + 1);
    EXPECT_FALSE(model().isRefreshing());
}

TEST_F(SettingsScreenTest, TurningSharingOffWithoutAServerSendsNothing) {
    LoopbackServer& userServer = server();
    // server() has already put its address into the settings, so it is blanked again before the
    // model starts.
    settings().setServerURL(QString());
    settings().setUploadMacSnapshot(true);
    startModel();
    auto settings = controller();
    EXPECT_FALSE(settings->serverConfigured());
    settings->setUploadSnapshot(false);
    // A fixed pause, as the test is that no request comes.
    QTest::qWait(200);
    EXPECT_TRUE(userServer.received("/snapshot").isEmpty());
}

TEST_F(SettingsScreenTest, AFailedClearingLeavesSharingOffAndSaysSo) {
    LoopbackServer& userServer = server();
    settings().setUploadMacSnapshot(true);
    startModel();
    // Switched on after the model has been started, so it is aimed at the clearing that follows.
    userServer.failing = QStringList{QStringLiteral("snapshot")};
    auto settings = controller();
    settings->setUploadSnapshot(false);
    ASSERT_TRUE(eventually([&] { return model().notice() == kRemoveFailed; }));
    // The switch is not turned back on when the clearing fails; the notice is what tells the user
    // that a copy may remain on the server.
    EXPECT_FALSE(settings->uploadSnapshot());
}

// ---- Persisted fields ----

TEST_F(SettingsScreenTest, TheAddressAndSwitchesAreWrittenOnEveryChange) {
    startModel();
    auto settings = controller();
    EXPECT_TRUE(settings->soundEnabled());
    EXPECT_EQ(settings->serverTone(), int(Tone::Neutral));
    // A single letter, as after the first key press, is stored at once and already counts as a
    // configured server. No check of the address's form holds it back, and the tone moves from
    // Neutral to Caution.
    settings->setServerURL(QStringLiteral("h"));
    EXPECT_EQ(this->settings().serverURL(), QStringLiteral("h"));
    EXPECT_TRUE(settings->serverConfigured());
    EXPECT_EQ(settings->serverTone(), int(Tone::Caution));
    settings->setServerURL(QStringLiteral("https://alerts.example.org"));
    EXPECT_EQ(this->settings().serverURL(), QStringLiteral("https://alerts.example.org"));
    settings->setSoundEnabled(false);
    EXPECT_FALSE(this->settings().soundEnabled());

    // Splitting at the commas gives four parts: the blanks around the first are trimmed, the
    // second is empty and dropped, and the third repeats the first but for its capital, so the
    // first spelling stays. Two addresses remain, and the field shows them joined with ", ".
    settings->setUserAddresses(
        QStringLiteral(" me@example.org, ,Me@example.org,me@work.example.com"));
    EXPECT_EQ(this->settings().calendarUserAddresses(),
              (QStringList{"me@example.org", "me@work.example.com"}));
    EXPECT_EQ(settings->userAddresses(), QStringLiteral("me@example.org, me@work.example.com"));
}

// ---- Calendars ----

TEST_F(SettingsScreenTest, ACalendarToggleStoresTheExclusionsAndRefreshes) {
    startModel();
    auto settings = controller();
    EXPECT_EQ(settings->includedSummary(), QStringLiteral("5 of 5 calendars included"));
    // Noted before the toggle, so that a higher count proves a new read of the calendars.
    const int reads = m_fantastical->reads;

    settings->setCalendarIncluded(QStringLiteral("cal:team"), false);
    EXPECT_EQ(this->settings().excludedCalendars(), QStringList{"cal:team"});
    EXPECT_EQ(settings->includedSummary(), QStringLiteral("4 of 5 calendars included"));
    ASSERT_TRUE(eventually([&] { return m_fantastical->reads > reads; }));
    EXPECT_EQ(m_fantastical->lastExcluded, QStringList{"cal:team"});
    // The refresh is allowed to finish so that the next two toggles do not fall in the middle of
    // it.
    ASSERT_TRUE(eventually([&] { return !model().isRefreshing(); }));

    // The exclusions go from team to team and home, and then to home alone, so the summary is back
    // at 4 of 5 with a different calendar left out.
    settings->setCalendarIncluded(QStringLiteral("cal:home"), false);
    settings->setCalendarIncluded(QStringLiteral("cal:team"), true);
    EXPECT_EQ(this->settings().excludedCalendars(), QStringList{"cal:home"});
    EXPECT_EQ(settings->includedSummary(), QStringLiteral("4 of 5 calendars included"));

    // A screen opened later starts from the stored exclusions.
    EXPECT_EQ(controller()->excluded(), QSet<QString>{"cal:home"});
}

TEST_F(SettingsScreenTest, ConnectingFantasticalsFolderRefreshesOnlyWhenGranted) {
    startModel();
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("fantastical")));
    // An empty file under this name is enough for the folder to be granted below; no content is
    // needed for that.
    QFile database(m_folder.filePath(QStringLiteral("fantastical/Fantastical-8.fcdata")));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.close();

    // No chosen folder stands for a dialog the user cancelled. Neither a bookmark nor a refresh
    // may follow.
    m_chosenFolder.reset();
    int reads = m_fantastical->reads;
    controller()->connectFantasticalFolder();
    QTest::qWait(100);
    EXPECT_EQ(m_fantastical->reads, reads);
    EXPECT_FALSE(settings().fantasticalFolderBookmark());

    m_chosenFolder = m_folder.filePath(QStringLiteral("fantastical"));
    // The controller is a temporary that is gone at the end of this statement, so the refresh it
    // starts has to carry on without it.
    controller()->connectFantasticalFolder();
    EXPECT_TRUE(settings().fantasticalFolderBookmark());
    ASSERT_TRUE(eventually([&] { return m_fantastical->reads > reads; }));
}

TEST_F(SettingsScreenTest, TheTokenLinkOpensPushoversRegistrationPage) {
    startModel();
    controller()->openRegistrationPage();
    // The fixture's openURL notes each address in m_opened, so the test can compare it without
    // starting a browser. Comparing the whole list also shows that the page was opened just once.
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://pushover.net/apps/build"))});
}
