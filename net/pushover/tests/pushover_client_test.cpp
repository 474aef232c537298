/*
 * Tests the Pushover code at two levels: the functions that build the message and the form, and
 * the network calls made against a test server. A network test starts a server, points the
 * Pushover host setting at it, sets the reply, runs the call through `awaitWithin` and then looks
 * at the result and the recorded requests. The result has two layers, so tests first assert that
 * the call finished and then look at whether it succeeded.
 */
#include "network_test_environment.h"

#include "net/network.h"
#include "net/pushover/pushover_message.h"
#include "pushover_rules.h"

#include <QDateTime>
#include <QLocale>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

// A fixed time in seconds since the epoch. Meetings are placed relative to it and it is passed in
// as the current time, so the seconds left do not depend on when the tests run.
const double now = 1'800'000'000;
// 64 lowercase hex digits, the form `cancelTag` accepts; the tests for malformed tags are
// variations of it.
const QString meetingID =
    QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
// Exactly 30 letters and digits, so dropping or adding one character makes it malformed.
const QString receiptID = QStringLiteral("r1Z9aBcDeFgHiJkLmNoPqRsTuVwXyZ");

// Leaves the join link unset, so an alert has no link fields unless the test adds a link.
Meeting meetingAt(double start) {
    Meeting meeting;
    meeting.id = meetingID;
    meeting.title = QStringLiteral("Design review");
    meeting.start = start;
    meeting.end = start + 1800;
    meeting.calendar = QStringLiteral("Work");
    meeting.source = QStringLiteral("fantastical");
    return meeting;
}

// The user's locale for as long as it lives.
class ScopedLocale {
public:
    // `m_previous` is constructed before this body runs and so copies the default locale still in
    // force. Assigning it after `setDefault` would save the new locale instead.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }
    // A copy would restore the old locale a second time, possibly while another scope is active.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_previous;
};

// A thumbs-up with a skin tone: one character on screen, two code points, four code units.
const QString thumbsUp = QString::fromUtf8("\U0001F44D\U0001F3FD");
// "é" written as "e" and a combining acute accent: one character, two code points.
const QString accented = QString::fromUtf8("e\u0301");

QString repeated(const QString& text, int times) {
    return text.repeated(times);
}

} // namespace

TEST(PushoverForm, PairsAreSortedAndEscapedToKeepTheirStructure) {
    // The second case lists its keys out of order to show the sorting, and its empty value still
    // yields "message=". "+" must become "%2B" and a space "%20", keys are escaped like values,
    // and letters outside ASCII are escaped byte by byte as UTF-8, so "é" gives "%C3%A9".
    const struct {
        QMap<QString, QString> fields;
        QByteArray expected;
    } cases[] = {
        {{}, ""},
        {{{"user", "u"}, {"expire", "600"}, {"message", ""}}, "expire=600&message=&user=u"},
        {{{"message", "1+1 = 2 & more"}}, "message=1%2B1%20%3D%202%20%26%20more"},
        {{{"message", "A-z_0.9~!*'();:@$,/?"}}, "message=A-z_0.9~!*'();:@$,/?"},
        {{{"message", "#%[]\"<>"}}, "message=%23%25%5B%5D%22%3C%3E"},
        {{{"message", QString::fromUtf8("Café ☕")}}, "message=Caf%C3%A9%20%E2%98%95"},
        {{{"a+b", "c"}}, "a%2Bb=c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Network::form(c.fields), c.expected) << c.expected.toStdString();
}

TEST(PushoverMessage, TitleAndExpireFollowTheTimeLeft) {
    // The time left is truncated, not rounded, and the expiry is that number plus 120, at most
    // 600. 119.5 gives 119 and 239; 600.9 gives 600, where 720 is capped to 600; a meeting that
    // began 5 seconds ago counts as 0 and still repeats for 120.
    const struct {
        double offset;
        QString title;
        QString expire;
    } cases[] = {
        {600.9, "Meeting in 600 seconds", "600"}, {119.5, "Meeting in 119 seconds", "239"},
        {-5, "Meeting in 0 seconds", "120"},      {0.4, "Meeting in 0 seconds", "120"},
        {3600, "Meeting in 3600 seconds", "600"},
    };
    // At this magnitude a double still resolves less than a microsecond, so adding the offset to
    // `now` cannot push a value such as 600.9 across a whole second.
    for (const auto& c : cases) {
        const auto fields = PushoverMessage::fields(meetingAt(now + c.offset), false, now);
        EXPECT_EQ(fields.value("title"), c.title) << c.offset;
        EXPECT_EQ(fields.value("expire"), c.expire) << c.offset;
    }
}

TEST(PushoverMessage, MeetingAlertAndTestMessageCarryTheirOwnFields) {
    const auto alert = PushoverMessage::fields(meetingAt(now + 90), false, now);
    // Comparing the complete key list, which the map keeps sorted, also catches a field that
    // should not be there, such as a link for a meeting without one.
    EXPECT_EQ(alert.keys(),
              (QStringList{"expire", "message", "priority", "retry", "sound", "tags", "title"}));
    EXPECT_EQ(alert.value("message"), "Design review");
    EXPECT_EQ(alert.value("priority"), "2");
    EXPECT_EQ(alert.value("retry"), "30");
    EXPECT_EQ(alert.value("sound"), "persistent");
    EXPECT_EQ(alert.value("tags"), meetingID);

    const auto test = PushoverMessage::fields(meetingAt(now), true, now);
    // The whole map is compared, so this also proves that a test message has no tag, retry or
    // expiry.
    EXPECT_EQ(test,
              (QMap<QString, QString>{{"message", "Your own meeting reminders are connected."},
                                      {"priority", "1"},
                                      {"sound", "persistent"},
                                      {"title", "Hourward test"}}));
}

TEST(PushoverMessage, OnlySafeWebLinksAreAttached) {
    // The link with user info is https and would pass the scheme test in `fields`, so it is
    // `Meeting::safeJoinURL` that turns it down. The first link contains a "+" that must arrive
    // unchanged, because escaping happens later, in `Network::form`.
    const struct {
        std::optional<QString> link;
        bool attached;
    } cases[] = {
        {QStringLiteral("https://zoom.us/j/123?pwd=a+b"), true},
        {QStringLiteral("zoommtg://zoom.us/join?confno=123"), false},
        {QStringLiteral("msteams://teams.microsoft.com/l/meetup-join/x"), false},
        {QStringLiteral("https://user@zoom.us/j/123"), false},
        {QStringLiteral("http://zoom.us/j/123"), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The link is added after the branch between alert and test message, so the same rule must
        // hold for both.
        for (const bool test : {false, true}) {
            Meeting meeting = meetingAt(now + 60);
            meeting.joinURL = c.link;
            const auto fields = PushoverMessage::fields(meeting, test, now);
            EXPECT_EQ(fields.contains("url"), c.attached) << c.link.value_or("none").toStdString();
            EXPECT_EQ(fields.contains("url_title"), c.attached);
            if (c.attached) {
                EXPECT_EQ(fields.value("url"), *c.link);
                EXPECT_EQ(fields.value("url_title"), "Join meeting");
            }
        }
    }
}

TEST(PushoverMessage, LongTitlesAreCutAtWholeCharacters) {
    Meeting meeting = meetingAt(now + 60);
    meeting.title = QString(900, u'x');
    // Only the 800-character cut applies here: 800 letters are also 800 code points, below the
    // service's limit of 1024.
    EXPECT_EQ(PushoverMessage::fields(meeting, false, now).value("message"), QString(800, u'x'));

    // 799 letters, then characters of two code units each: the 800th stays whole.
    const QString face = QString::fromUtf8("😀");
    meeting.title = QString(799, u'x') + face + face;
    // The kept text is 801 code units long, since the face takes two. A cut at 800 units would
    // leave half a surrogate pair.
    EXPECT_EQ(PushoverMessage::fields(meeting, false, now).value("message"),
              QString(799, u'x') + face);
    // The same with a combining accent: 800 characters are kept, made of 801 code points, so
    // counting code points would lose the accent of the last letter.
    meeting.title = QString(799, u'x') + accented + accented;
    EXPECT_EQ(PushoverMessage::fields(meeting, false, now).value("message"),
              QString(799, u'x') + accented);
}

TEST(PushoverMessage, TextIsCutToTheLimitOnWholeCharacters) {
    // U+1D167, a combining mark outside the basic plane: a letter under a pile of them is one
    // character longer than any limit, written in surrogate pairs.
    const QString stem = QString::fromUtf8("\U0001D167");
    // The limit counts code points, but the cut falls between whole characters. "abc" plus an
    // accented letter is five code points, so at a limit of 4 the whole letter goes and three
    // remain. With two thumbs after "ab", the second would raise the count from 4 to 6, above 5.
    // In the last case the letter and its ten marks are one character of 11 code points; nothing
    // whole fits, so it is cut to the letter and three marks.
    const struct {
        QString text;
        qsizetype limit;
        QString expected;
    } cases[] = {
        {QStringLiteral("short"), 5, QStringLiteral("short")},
        {QStringLiteral("longer"), 5, QStringLiteral("longe")},
        {QStringLiteral("abc") + accented, 4, QStringLiteral("abc")},
        {QStringLiteral("ab") + accented, 4, QStringLiteral("ab") + accented},
        {QStringLiteral("ab") + thumbsUp + thumbsUp, 5, QStringLiteral("ab") + thumbsUp},
        {QStringLiteral("a") + repeated(stem, 10), 4, QStringLiteral("a") + repeated(stem, 3)},
    };
    for (const auto& c : cases) {
        const QString cut = PushoverMessage::withinCharacters(c.text, c.limit);
        EXPECT_EQ(cut, c.expected) << c.text.toStdString() << " / " << c.limit;
        // Checked in code points: the last case keeps 4 of them but 7 code units, so `size` would
        // exceed the limit.
        EXPECT_LE(PushoverMessage::codePointCount(cut), c.limit);
    }
}

TEST(PushoverMessage, FieldsBeyondTheServiceLimitsAreCutOrLeftOut) {
    // The part before the padding has 24 characters, and 24 + 489 = 513, one more than a link may
    // have. The assertion below guards that sum against edits to the prefix.
    const QString link513 = QStringLiteral("https://zoom.us/j/1?pwd=") + QString(489, u'a');
    ASSERT_EQ(link513.size(), 513);
    // Each of the three texts is one over its limit and must lose exactly one character, while a
    // field without a limit passes unchanged.
    const auto fields = PushoverMessage::withinLimits({{"title", QString(251, u't')},
                                                       {"message", QString(1025, u'm')},
                                                       {"url_title", QString(101, u'u')},
                                                       {"sound", "persistent"}});
    EXPECT_EQ(fields.value("title"), QString(250, u't'));
    EXPECT_EQ(fields.value("message"), QString(1024, u'm'));
    EXPECT_EQ(fields.value("url_title"), QString(100, u'u'));
    EXPECT_EQ(fields.value("sound"), "persistent");

    // Both fields must go: a link title is of no use without its link.
    const auto withLink =
        PushoverMessage::withinLimits({{"url", link513}, {"url_title", "Join meeting"}});
    EXPECT_TRUE(withLink.isEmpty()) << "a cut link would lead elsewhere";
    // 512 characters are exactly the limit, which is still allowed.
    const auto fitting = PushoverMessage::withinLimits({{"url", link513.chopped(1)}});
    EXPECT_EQ(fitting.value("url"), link513.chopped(1));
}

using PushoverClientTest = NetworkTest;

// The real client against a stand-in that refuses what the service refuses: a blank message,
// values over the length limits (in code points), bad credentials, a short retry or long expiry.
TEST_F(PushoverClientTest, EveryMeetingACalendarCanHoldIsAcceptedByTheService) {
    auto server = startServer(TestPKI::get().pinned);
    // The handler judges the body that really arrived, so a broken limit shows up as a refused
    // push and not just as a different text. It stays in place for all the cases below.
    server->respond([](const RecordedRequest& request) {
        const QStringList problems =
            PushoverRules::problems(PushoverRules::formFields(request.body));
        if (!problems.isEmpty())
            return PushoverRules::refusal(problems);
        return TestResponse::json(QByteArray(R"({"status":1,"receipt":"R1"})"));
    });
    setPushoverHost(server->authority());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // 9:05 in the morning wherever the test runs.
    const double start = double(QDateTime(QDate(2027, 1, 14), QTime(9, 5)).toSecsSinceEpoch());
    // 24 + 488 = 512, the longest link that is still sent; the last case adds one character to it.
    const QString link512 = QStringLiteral("https://zoom.us/j/1?pwd=") + QString(488, u'a');

    // The 800 spaces fill the whole title cut, so "Standup" is lost and the start time names the
    // meeting. The two long emoji titles have fewer than 800 characters, so only the limit of 1024
    // code points cuts them: 499 + 524 + 2 = 1025 drops the accented letter and leaves 1023, and
    // 501 + 524 = 1025 drops a whole thumb, also leaving 1023.
    const struct {
        const char* name;
        QLocale locale;
        QString title;
        std::optional<QString> link;
        QString message;
        bool linkSent;
    } cases[] = {
        {"blank", english, QString(), link512, QStringLiteral("Meeting 9:05 AM"), true},
        {"spaces", english, QStringLiteral("   "), {}, QStringLiteral("Meeting 9:05 AM"), false},
        {"blank lines",
         german,
         QStringLiteral("\n\t \n"),
         {},
         QStringLiteral("Meeting 09:05"),
         false},
        {"words after 800 spaces",
         english,
         QString(800, u' ') + QStringLiteral("Standup"),
         {},
         QStringLiteral("Meeting 9:05 AM"),
         false},
        {"251 characters", english, QString(251, u'T'), {}, QString(251, u'T'), false},
        {"1025 code points ending in a combining mark",
         english,
         QString(499, u'x') + repeated(thumbsUp, 262) + accented,
         {},
         QString(499, u'x') + repeated(thumbsUp, 262),
         false},
        {"1025 code points ending inside an emoji",
         english,
         QString(501, u'x') + repeated(thumbsUp, 262),
         {},
         QString(501, u'x') + repeated(thumbsUp, 261),
         false},
        {"513-character link", english, QStringLiteral("Sync"), link512 + QStringLiteral("a"),
         QStringLiteral("Sync"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the push, because the start time is written in the default locale. It
        // is restored at the end of each pass, so no case inherits the locale of the one before.
        ScopedLocale locale(c.locale);
        Meeting meeting = meetingAt(start);
        meeting.title = c.title;
        meeting.joinURL = c.link;
        // 90 seconds before the start, so each alert has the title "Meeting in 90 seconds" and an
        // expiry of 210.
        const ManualClock clock(start - 90);
        // The server is shared by all cases and keeps its requests, so the check compares with the
        // count before this push. An increase of one also shows that nothing was sent twice.
        const qsizetype before = server->requests().size();

        const auto result = awaitWithin(Network::push(access(), meeting, false, clock));
        ASSERT_TRUE(result);
        EXPECT_TRUE(*result) << result->error().text().toStdString();
        ASSERT_EQ(server->requests().size(), before + 1);
        const auto form = PushoverRules::formFields(server->requests().last().body);
        // Repeats the server's check on the recorded form, so that a broken rule is listed by name
        // in the test output.
        EXPECT_EQ(PushoverRules::problems(form), QStringList());
        EXPECT_EQ(form.value("message"), c.message);
        EXPECT_EQ(form.contains("url"), c.linkSent);
        EXPECT_EQ(form.contains("url_title"), c.linkSent);
    }
}

TEST_F(PushoverClientTest, MeetingAlertGoesOutAsTheExactForm) {
    auto server = startServer(TestPKI::get().pinned);
    server->respondWith(TestResponse::json(QByteArray(R"({"status":1,"receipt":"R1"})")));
    setPushoverHost(server->authority());
    // Half a second is dropped: 119 seconds remain for the title and 119 + 120 = 239 for the
    // expiry.
    Meeting meeting = meetingAt(now + 119.5);
    meeting.title = QStringLiteral("Q&A + demo");
    meeting.joinURL = QStringLiteral("https://meet.google.com/abc-defg-hij");
    const ManualClock clock(now);

    const auto result = awaitWithin(Network::push(access(), meeting, false, clock));
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result) << result->error().text().toStdString();
    EXPECT_EQ(result->value(), QStringLiteral("R1"));

    ASSERT_EQ(server->requests().size(), 1);
    const RecordedRequest& request = server->requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/1/messages.json");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    // The credentials are form fields here; the bearer header is used only for requests to the
    // configured server.
    EXPECT_FALSE(request.hasHeader("Authorization"));
    // Compared byte for byte, which works because the form is sorted by key. "Q&A + demo" shows
    // both escapes that keep the form intact, while ":" and "/" in the link stay as they are.
    EXPECT_EQ(request.body,
              "expire=239&message=Q%26A%20%2B%20demo&priority=2&retry=30"
              "&sound=persistent&tags=" +
                  meetingID.toLatin1() +
                  "&title=Meeting%20in%20119%20seconds&token=" + pushoverToken.toLatin1() +
                  "&url=https://meet.google.com/abc-defg-hij"
                  "&url_title=Join%20meeting&user=" +
                  pushoverUser.toLatin1());
}

TEST_F(PushoverClientTest, CredentialsMustBeThirtyCharactersOrNothingIsSent) {
    auto server = startServer(TestPKI::get().pinned);
    setPushoverHost(server->authority());
    const ManualClock clock(now);
    // One character short, one too many, and empty, for either credential or both. The other
    // credential is valid in the first four cases, so each check has to fail on its own.
    const struct {
        QString user;
        QString token;
    } cases[] = {
        {pushoverUser.left(29), pushoverToken},
        {pushoverUser + "x", pushoverToken},
        {pushoverUser, pushoverToken.left(29)},
        {pushoverUser, QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        setSecret(QStringLiteral("pushover-user"), c.user);
        setSecret(QStringLiteral("pushover-token"), c.token);
        // `access()` is called again in each case, after both secrets are set.
        const auto result = awaitWithin(Network::push(access(), meetingAt(now + 60), true, clock));
        ASSERT_TRUE(result);
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error(), NetworkError::configuration);
    }
    // Counting connections and not just requests shows that the check runs before the client
    // contacts the host.
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(PushoverClientTest, PushRepliesDecideTheOutcome) {
    auto server = startServer(TestPKI::get().pinned);
    setPushoverHost(server->authority());
    const ManualClock clock(now);
    // The second case fails on the status inside the reply, which gives `invalidResponse`, and the
    // later ones on their HTTP status. Of those, 400 and 404 count as a refusal of the message,
    // while 429 and 500 do not, since the same message may get through later.
    const struct {
        TestResponse response;
        // When the outer value is present, an empty inner one means success without a receipt,
        // which is what {"status":1} must give.
        std::optional<std::optional<QString>> receipt; // absent: a failure is expected
        std::optional<NetworkFailure> failure;
        bool refusal = false; // the message itself was refused; sending it again cannot help
    } cases[] = {
        {TestResponse::json(QByteArray(R"({"status":1})")), std::optional<QString>(), std::nullopt},
        {TestResponse::json(QByteArray(R"({"status":0,"errors":["x"]})")), std::nullopt,
         NetworkError::invalidResponse},
        {PushoverRules::refusal({"message cannot be blank"}), std::nullopt,
         NetworkFailure::rejected(400), true},
        {PushoverRules::refusal({"user identifier is invalid"}, 404), std::nullopt,
         NetworkFailure::rejected(404), true},
        {PushoverRules::refusal({"slow down"}, 429), std::nullopt, NetworkFailure::rejected(429)},
        {TestResponse::json(QByteArray("{}"), 500), std::nullopt, NetworkFailure::rejected(500)},
    };
    for (const auto& c : cases) {
        server->respondWith(c.response);
        const auto result = awaitWithin(Network::push(access(), meetingAt(now + 60), true, clock));
        ASSERT_TRUE(result);
        if (c.receipt) {
            ASSERT_TRUE(*result);
            EXPECT_EQ(result->value(), *c.receipt);
        } else {
            ASSERT_FALSE(*result);
            EXPECT_EQ(result->error(), *c.failure);
            EXPECT_EQ(result->error().httpStatus(), c.failure->httpStatus());
            // Checked for each failure, so the cases that leave `refusal` at false are tested as
            // well.
            EXPECT_EQ(Network::refusedByPushover(result->error()), c.refusal);
        }
    }
    // Neither of these failures has a 4xx status, so neither may be taken as a verdict on the
    // message.
    EXPECT_FALSE(Network::refusedByPushover(NetworkError::rejected)) << "an oversized reply";
    EXPECT_FALSE(Network::refusedByPushover(
        NetworkFailure::transport(QNetworkReply::TimeoutError, QStringLiteral("timed out"))));
}

TEST_F(PushoverClientTest, ReceiptIsPolledWithTheTokenInTheQuery) {
    auto server = startServer(TestPKI::get().pinned);
    setPushoverHost(server->authority());
    server->respondWith(
        TestResponse::json(QByteArray(R"({"status":1,"acknowledged":1,"expired":0})")));

    const auto result = awaitWithin(Network::receipt(access(), receiptID));
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result) << result->error().text().toStdString();
    // The order is status, acknowledged, expired.
    EXPECT_EQ(result->value(), (ReceiptResponse{1, 1, 0}));
    ASSERT_EQ(server->requests().size(), 1);
    const RecordedRequest& request = server->requests().first();
    EXPECT_EQ(request.method, "GET");
    // A receipt query has no body, so the token goes into the query string, unlike the form of a
    // push or a cancellation.
    EXPECT_EQ(request.target,
              "/1/receipts/" + receiptID.toLatin1() + ".json?token=" + pushoverToken.toLatin1());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.hasHeader("Authorization"));

    // The same server now answers with status 0. The reply decodes without error, so the failure
    // can come only from the check of the status in `accepted`.
    server->respondWith(
        TestResponse::json(QByteArray(R"({"status":0,"acknowledged":0,"expired":0})")));
    const auto refused = awaitWithin(Network::receipt(access(), receiptID));
    ASSERT_TRUE(refused);
    ASSERT_FALSE(*refused);
    EXPECT_EQ(refused->error(), NetworkError::invalidResponse);
}

TEST_F(PushoverClientTest, CancellationsPostTheTokenToTheirPaths) {
    auto server = startServer(TestPKI::get().pinned);
    setPushoverHost(server->authority());
    // The reply body is not read.
    server->respondWith(TestResponse{200, "not json", {}, {}});

    const auto byReceipt = awaitWithin(Network::cancel(access(), receiptID));
    ASSERT_TRUE(byReceipt);
    EXPECT_TRUE(*byReceipt);
    const auto byTag = awaitWithin(Network::cancelTag(access(), meetingID));
    ASSERT_TRUE(byTag);
    EXPECT_TRUE(*byTag);

    // The calls were awaited one after the other, so the first request is the one by receipt and
    // the second the one by tag.
    ASSERT_EQ(server->requests().size(), 2);
    EXPECT_EQ(server->requests()[0].target, "/1/receipts/" + receiptID.toLatin1() + "/cancel.json");
    EXPECT_EQ(server->requests()[1].target,
              "/1/receipts/cancel_by_tag/" + meetingID.toLatin1() + ".json");
    for (const RecordedRequest& request : server->requests()) {
        EXPECT_EQ(request.method, "POST");
        // The token is the whole form: the receipt or tag appears only in the path.
        EXPECT_EQ(request.body, "token=" + pushoverToken.toLatin1());
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    }

    // Ignoring the body does not mean ignoring the outcome: an HTTP error still makes the
    // cancellation fail.
    server->respondWith(TestResponse{404, "{}", {}, {}});
    const auto missing = awaitWithin(Network::cancelTag(access(), meetingID));
    ASSERT_TRUE(missing);
    ASSERT_FALSE(*missing);
    EXPECT_EQ(missing->error(), NetworkError::rejected);
}

TEST_F(PushoverClientTest, MalformedIdentifiersAreCheckedBeforeSending) {
    auto server = startServer(TestPKI::get().pinned);
    setPushoverHost(server->authority());
    // Empty, 29 and 31 characters test the length. The last two have the right length of 30 but
    // end in a character that is neither letter nor digit; the "/" would otherwise add a segment
    // to the path.
    for (const QString& id : {QString(), receiptID.left(29), receiptID + "a",
                              receiptID.left(29) + "-", receiptID.left(29) + "/"}) {
        const auto polled = awaitWithin(Network::receipt(access(), id));
        ASSERT_TRUE(polled);
        ASSERT_FALSE(*polled);
        EXPECT_EQ(polled->error(), NetworkError::invalidResponse);
        // Nothing to cancel is not a failure.
        const auto cancelled = awaitWithin(Network::cancel(access(), id));
        ASSERT_TRUE(cancelled);
        EXPECT_TRUE(*cancelled);
    }
    // The capitals keep the length of 64 and fail only because hex letters must be lowercase; "g"
    // likewise fails only on the alphabet.
    for (const QString& tag : {meetingID.toUpper(), meetingID.left(63), meetingID + "0", QString(),
                               meetingID.left(63) + "g"}) {
        const auto cancelled = awaitWithin(Network::cancelTag(access(), tag));
        ASSERT_TRUE(cancelled);
        ASSERT_FALSE(*cancelled);
        EXPECT_EQ(cancelled->error(), NetworkError::invalidResponse);
    }
    // Covers the successful cancellations too: they report success without having contacted the
    // service.
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(PushoverClientTest, UnusableHostSettingIsAConfigurationError) {
    for (const QString host : {"user@api.example", "api.example/evil?x=", "api example"}) {
        setPushoverHost(host);
        const auto result = awaitWithin(Network::cancelTag(access(), meetingID));
        ASSERT_TRUE(result);
        ASSERT_FALSE(*result) << host.toStdString();
        EXPECT_EQ(result->error(), NetworkError::configuration) << host.toStdString();
    }
}

TEST_F(PushoverClientTest, FailureTextsNeverQuoteTheToken) {
    // Keeps the wait for the silent server below short.
    m_timeout = 300ms;
    auto server = startServer(TestPKI::get().stranger);
    setPushoverHost(server->authority());
    // A receipt query is the call with the token in its URL, which an error text could easily
    // quote, so it is used for both failures.
    const auto refused = awaitWithin(Network::receipt(access(), receiptID));
    ASSERT_TRUE(refused);
    ASSERT_FALSE(*refused);
    // The failure must come from the connection itself; an HTTP error or a decoding failure would
    // not exercise the text tested here.
    EXPECT_EQ(refused->error().kind(), NetworkFailure::Kind::transport);
    EXPECT_FALSE(refused->error().text().contains(pushoverToken));

    auto silent = startServer(TestPKI::get().pinned);
    // This server accepts the connection but never completes its reply, so the call can end only
    // by its timeout.
    silent->respondWith(TestResponse{200, {}, {}, TestResponse::Framing::never});
    setPushoverHost(silent->authority());
    const auto timedOut = awaitWithin(Network::receipt(access(), receiptID));
    ASSERT_TRUE(timedOut);
    ASSERT_FALSE(*timedOut);
    // Confirms that the timeout ended the call, so the text checked next differs in origin from
    // the one above.
    EXPECT_EQ(timedOut->error().transportError(), QNetworkReply::TimeoutError);
    EXPECT_FALSE(timedOut->error().text().contains(pushoverToken));
}
