// A keyring that cannot be read when the model starts (locked, absent, silent) and answers later:
// no stored meeting is lost, edits made meanwhile wait in memory and are saved by themselves, and
// the user is told what waits.
#include "model_harness.h"

#include "app/model/model_texts.h"

#include <QJsonDocument>

namespace {

using ModelKeyringWait = ModelTest;

const QString kManual = QStringLiteral("manual-meetings");

Meeting addedMeeting(const QString& id, double start) {
    return Meeting{
        id,           QStringLiteral("Stored"), start, start + 1800, ModelTexts::addedCalendar,
        std::nullopt, QStringLiteral("manual"), false, false};
}

QString listText(const QList<Meeting>& meetings) {
    return QString::fromUtf8(
        QJsonDocument(Meeting::toJsonArray(meetings)).toJson(QJsonDocument::Compact));
}

QStringList storedTitles(const SecretValues& secrets) {
    const QJsonDocument document = QJsonDocument::fromJson(secrets.values.value(kManual).toUtf8());
    QStringList titles;
    for (const Meeting& meeting :
         Meeting::listFromJson(document.array()).value_or(QList<Meeting>{}))
        titles.append(meeting.title);
    return titles;
}

QStringList titlesOf(const QList<Meeting>& meetings) {
    QStringList titles;
    for (const Meeting& meeting : meetings)
        titles.append(meeting.title);
    return titles;
}

enum class Edit { none, add, addAndSwitchOff };

TEST_F(ModelKeyringWait, EditsWaitForTheKeyringAndNothingStoredIsLost) {
    struct Case {
        const char* name;
        bool listStored;
        Edit edit;
        QStringList expected;
    };
    const Case cases[] = {
        {"stored list, nothing changed meanwhile", true, Edit::none, {QStringLiteral("Stored")}},
        {"stored list, a meeting added meanwhile",
         true,
         Edit::add,
         {QStringLiteral("Stored"), QStringLiteral("Call")}},
        {"stored list, a meeting added and switched off meanwhile",
         true,
         Edit::addAndSwitchOff,
         {QStringLiteral("Stored"), QStringLiteral("Call")}},
        {"no list stored, a meeting added meanwhile", false, Edit::add, {QStringLiteral("Call")}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        m_secrets->values.clear();
        if (test.listStored)
            m_secrets->values.insert(kManual,
                                     listText({addedMeeting(QStringLiteral("s"), T0 + 7200)}));
        const QString before = m_secrets->values.value(kManual);
        m_secrets->unreadable = true;
        start();
        ASSERT_TRUE(tickAt(T0 + 1));
        EXPECT_TRUE(model().keyringWaits());
        EXPECT_EQ(model().keyringStatus(), ModelTexts::keyringWaits);

        if (test.edit != Edit::none) {
            ASSERT_TRUE(
                finish(model().addMeeting(QStringLiteral("Call"), T0 + 600, 30, QString())));
            EXPECT_EQ(model().notice(), ModelTexts::addedMeetingsWaitForKeyring);
        }
        if (test.edit == Edit::addAndSwitchOff) {
            ASSERT_TRUE(finish(model().setScheduled(model().manualMeetings().first(), false)));
        }
        EXPECT_EQ(m_secrets->values.value(kManual), before) << "nothing written while unreadable";

        m_secrets->unreadable = false;
        // Until the keyring answers, the list shown may already read as expected (nothing stored).
        ASSERT_TRUE(eventually([&] {
            return !model().keyringWaits() && titlesOf(model().manualMeetings()) == test.expected;
        }));
        ASSERT_TRUE(tickAt(T0 + 2));
        EXPECT_FALSE(model().keyringWaits());
        EXPECT_TRUE(model().keyringStatus().isEmpty());
        EXPECT_NE(model().notice(), ModelTexts::addedMeetingsWaitForKeyring);
        if (test.edit == Edit::none) {
            EXPECT_EQ(m_secrets->values.value(kManual), before) << "nothing to save";
        } else {
            EXPECT_EQ(storedTitles(*m_secrets), test.expected) << "saved without the user";
        }
        if (test.edit == Edit::addAndSwitchOff) {
            EXPECT_FALSE(
                model().selectionOverrides().value(model().manualMeetings().last().id, true));
        }
        restart();
    }
}

// A save the keyring refused is tried again, and the notice goes once it is taken.
TEST_F(ModelKeyringWait, ARefusedSaveIsTriedAgain) {
    m_secrets->refuseWrites = true;
    start();
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 600, 30, QString())));
    EXPECT_EQ(model().notice(), ModelTexts::keyringFailed);
    EXPECT_FALSE(m_secrets->values.contains(kManual));

    m_secrets->refuseWrites = false;
    double at = T0 + 1;
    ASSERT_TRUE(eventually([&] {
        static_cast<void>(tickAt(at += 1));
        return storedTitles(*m_secrets) == QStringList{QStringLiteral("Call")};
    }));
    ASSERT_TRUE(eventually([&] { return model().notice() != ModelTexts::keyringFailed; }));
}

// Each try of a refused save may put an unlock prompt in front of the user: the tries grow apart,
// come at once when the keyring is seen opened, and never while an alert covers the screen.
TEST_F(ModelKeyringWait, ARefusedSaveBacksOffAndWaitsForTheKeyringToOpen) {
    // The waits shortened a hundredfold: 100 ms doubling up to 800 ms.
    services.refusedSaveRetry = std::chrono::milliseconds(100);
    services.refusedSaveRetryLongest = std::chrono::milliseconds(800);
    m_secrets->refuseWrites = true;
    const double begins = T0 + 3 * 3600;
    m_fantastical->snapshot = snapshotOf({videoMeeting(QStringLiteral("due"), begins)});
    start();
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 600, 30, QString())));
    ASSERT_EQ(m_secrets->writes, 1);

    // Four seconds refused: tries after 0.1, 0.3, 0.7, 1.5, 2.3, 3.1 and 3.9 s at the most; a
    // fixed wait would have tried forty times.
    idle(4000);
    EXPECT_GE(m_secrets->writes, 2) << "never tried again";
    EXPECT_LE(m_secrets->writes, 8) << "tried without waiting longer each time";

    // The keyring is opened while an alert is up: nothing is tried until it is answered, then
    // at once, without waiting out the 800 ms.
    ASSERT_TRUE(tickAt(begins - 60));
    ASSERT_TRUE(model().alertVisible());
    const int before = m_secrets->writes;
    m_secrets->refuseWrites = false;
    ++m_secrets->openings;
    idle(2000);
    EXPECT_EQ(m_secrets->writes, before) << "a save tried in front of an alert";
    m_panels->acknowledge();
    ASSERT_TRUE(eventually(
        [&] { return storedTitles(*m_secrets) == QStringList{QStringLiteral("Call")}; }));
    EXPECT_EQ(m_secrets->writes, before + 1);
}

} // namespace
