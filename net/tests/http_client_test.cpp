/*
 * Runs HttpClient against local HTTPS servers and checks what a caller gets back for conditional
 * requests, error statuses, oversized bodies and redirects. Each test scripts a server's answers,
 * builds a request with get(), changes the fields under test and awaits the fetch. Results come in
 * two layers, checked in that order: the outer one from awaitWithin, which must hold something
 * before the inner one, a reply or a failure, may be looked at. The servers also record the
 * requests they receive, which lets a test prove that a request was, or was not, sent.
 */
#include "network_test_environment.h"

#include "net/http_client.h"

using namespace std::chrono_literals;

namespace {

// Servers that pass ordinary validation under the name "localhost", so nothing is pinned and
// two of them are two origins (their ports differ).
class HttpClientTest : public NetworkTest {
protected:
    static std::unique_ptr<HttpsTestServer> startPublic() {
        return startServer(TestPKI::get().trusted);
    }

    // The common starting point: a request with no body, credentials or secrets. Fields not named
    // here, such as headers, redirects, maxRedirects and maxReplyBytes, keep their defaults until
    // a test sets them.
    [[nodiscard]] HttpClient::Request get(const QUrl& url) const {
        return HttpClient::Request{.url = url,
                                   .body = std::nullopt,
                                   .contentType = {},
                                   .authorization = {},
                                   .secrets = {},
                                   .timeout = m_timeout,
                                   .pinLocations = access().pinLocations};
    }

    static QUrl feedAt(const HttpsTestServer& server) {
        return server.url(QStringLiteral("localhost")).resolved(QUrl(QStringLiteral("feed.ics")));
    }

    // The target goes out in its encoded form because a header carries bytes, not a QUrl.
    static TestResponse redirectTo(const QUrl& target, int status = 302) {
        return TestResponse{status, {}, {{"Location", target.toEncoded()}}, {}};
    }
};

} // namespace

TEST_F(HttpClientTest, ConditionalRequestCarriesItsHeadersAndA304IsAnAnswer) {
    auto server = startPublic();
    server->respond([](const RecordedRequest& request) {
        // The quotes belong to the ETag, so the comparison includes them. The first request
        // carries no If-None-Match and falls through to the full 200 answer.
        if (request.header("If-None-Match") == "\"v7\"")
            return TestResponse{304, {}, {{"ETag", "\"v7\""}}, {}};
        return TestResponse{200,
                            "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
                            {{"ETag", "\"v7\""},
                             {"Last-Modified", "Mon, 04 Jan 2027 20:00:00 GMT"},
                             {"Content-Type", "text/calendar"}},
                            {}};
    });

    auto first = get(feedAt(*server));
    first.headers = {{"Accept", "text/calendar"}};
    const auto fresh = awaitWithin(HttpClient::fetch(first));
    ASSERT_TRUE(fresh);
    // The streamed text is evaluated only when the assertion fails, so error() is not touched on a
    // successful result.
    ASSERT_TRUE(*fresh) << fresh->error().text().toStdString();
    EXPECT_EQ(fresh->value().status, 200);
    EXPECT_EQ(fresh->value().body, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    // The server sent "ETag" and "Last-Modified"; asking in other letter cases shows that header
    // lookup ignores case.
    EXPECT_EQ(fresh->value().header("etag"), "\"v7\"");
    EXPECT_EQ(fresh->value().header("LAST-MODIFIED"), "Mon, 04 Jan 2027 20:00:00 GMT");
    EXPECT_FALSE(fresh->value().hasHeader("Set-Cookie"));
    EXPECT_EQ(fresh->value().url, feedAt(*server));
    EXPECT_EQ(server->requests().at(0).header("Accept"), "text/calendar");

    auto again = get(feedAt(*server));
    // Both validators are taken from the first reply rather than written out again, so the test
    // also covers handing them from one answer to the next request.
    again.headers = {{"If-None-Match", fresh->value().header("ETag")},
                     {"If-Modified-Since", fresh->value().header("Last-Modified")}};
    const auto unchanged = awaitWithin(HttpClient::fetch(again));
    ASSERT_TRUE(unchanged);
    ASSERT_TRUE(*unchanged) << unchanged->error().text().toStdString();
    EXPECT_EQ(unchanged->value().status, 304);
    EXPECT_TRUE(unchanged->value().body.isEmpty());
    EXPECT_EQ(server->requests().at(1).header("If-Modified-Since"),
              "Mon, 04 Jan 2027 20:00:00 GMT");

    // Callers that want only success see the same answer as a refusal carrying its status.
    const auto refused = awaitWithin(HttpClient::send(again));
    ASSERT_TRUE(refused);
    ASSERT_FALSE(*refused);
    EXPECT_EQ(refused->error().httpStatus(), 304);
}

// With fetch, a 4xx or 5xx status is still a value, with body and headers intact, so a caller can
// read Retry-After from a 503. The failure branch is left for requests that got no usable answer.
TEST_F(HttpClientTest, AnyStatusIsAReplyWithItsBody) {
    auto server = startPublic();
    for (const int status : {404, 410, 503}) {
        server->respondWith(TestResponse{status, "not here", {{"Retry-After", "120"}}, {}});
        const auto reply = awaitWithin(HttpClient::fetch(get(feedAt(*server))));
        ASSERT_TRUE(reply);
        ASSERT_TRUE(*reply) << status;
        EXPECT_EQ(reply->value().status, status);
        EXPECT_EQ(reply->value().body, "not here");
        EXPECT_EQ(reply->value().header("Retry-After"), "120");
    }
}

TEST_F(HttpClientTest, EachRequestHasItsOwnSizeLimit) {
    auto server = startPublic();
    constexpr qint64 limit = 1000;
    // With a content length the size is announced before the body; a close-delimited body only
    // shows its size as it arrives. The limit has to hold in both cases.
    for (const auto framing :
         {TestResponse::Framing::contentLength, TestResponse::Framing::closeDelimited}) {
        // The limit is inclusive: 1000 bytes pass whole, 1001 are rejected and no truncated body
        // is handed out.
        for (const qint64 size : {limit, limit + 1}) {
            server->respondWith(TestResponse{200, QByteArray(size, 'x'), {}, framing});
            auto request = get(feedAt(*server));
            request.maxReplyBytes = limit;
            const auto reply = awaitWithin(HttpClient::fetch(request));
            ASSERT_TRUE(reply);
            if (size <= limit) {
                ASSERT_TRUE(*reply) << size << " " << int(framing);
                EXPECT_EQ(reply->value().body.size(), size);
            } else {
                ASSERT_FALSE(*reply) << size << " " << int(framing);
                EXPECT_EQ(reply->error(), NetworkError::rejected);
            }
        }
    }
    // The limit also holds for an answer the caller does not want, and a body that never ends.
    server->respondWith(TestResponse{500, {}, {}, TestResponse::Framing::endless});
    auto endless = get(feedAt(*server));
    endless.maxReplyBytes = limit;
    // The request's timeout is far longer than the 60 seconds the test waits, so a timeout cannot
    // be what ends the fetch; only the size limit can do so in time.
    endless.timeout = 10min;
    const auto reply = awaitWithin(HttpClient::fetch(endless), 60s);
    ASSERT_TRUE(reply);
    ASSERT_FALSE(*reply);
    EXPECT_EQ(reply->error(), NetworkError::rejected);
}

TEST_F(HttpClientTest, RedirectPolicies) {
    auto target = startPublic();
    target->respondWith(TestResponse{200, "moved here", {}, {}});
    auto origin = startPublic();
    // Each row sends the origin's 302 to a location under one policy. The third and fourth rows
    // differ only in the authorization, which alone turns a followed redirect into a refusal.
    const struct {
        const char* name;
        HttpClient::Redirects redirects;
        QByteArray authorization;
        QUrl location;
        // The status of the answer given; 0 for a refusal carrying the redirect's status.
        int answered;
    } cases[] = {
        {"not followed", HttpClient::Redirects::none, {}, feedAt(*target), 302},
        {"same origin only", HttpClient::Redirects::sameOrigin, {}, feedAt(*target), 0},
        {"secure, elsewhere", HttpClient::Redirects::secure, {}, feedAt(*target), 200},
        {"secure, credentials stay home", HttpClient::Redirects::secure, "Bearer t0ken",
         feedAt(*target), 0},
        {"secure, never plain http",
         HttpClient::Redirects::secure,
         {},
         QUrl(QStringLiteral("http://localhost:%1/feed.ics").arg(target->port())),
         0},
    };
    for (const auto& c : cases) {
        origin->respondWith(redirectTo(c.location));
        // The target is shared by all rows and its count keeps growing, so each row compares with
        // the count at its own start. After the third row has been followed, for example, the
        // fourth must leave the count where that row put it.
        const int reached = int(target->requests().size());
        auto request = get(feedAt(*origin));
        request.redirects = c.redirects;
        request.authorization = c.authorization;
        const auto reply = awaitWithin(HttpClient::fetch(request));
        ASSERT_TRUE(reply) << c.name;
        if (c.answered == 0) {
            ASSERT_FALSE(*reply) << c.name;
            // A refused redirect keeps the status of the answer that asked for it, which tells it
            // apart from a failure to connect.
            EXPECT_EQ(reply->error().httpStatus(), 302) << c.name;
            EXPECT_EQ(target->requests().size(), reached) << c.name;
            continue;
        }
        ASSERT_TRUE(*reply) << c.name << " " << reply->error().text().toStdString();
        EXPECT_EQ(reply->value().status, c.answered) << c.name;
        // Under the policy that follows nothing, the redirect itself is the answer, and its
        // Location is left for the caller to act on.
        if (c.answered == 302) {
            EXPECT_EQ(reply->value().header("Location"), c.location.toEncoded()) << c.name;
            EXPECT_EQ(target->requests().size(), reached) << c.name;
        } else {
            EXPECT_EQ(reply->value().body, "moved here") << c.name;
            // After a followed redirect the reply names the address that finally answered, not the
            // one requested.
            EXPECT_EQ(reply->value().url, c.location) << c.name;
        }
    }
}

TEST_F(HttpClientTest, RedirectsStopAtTheRequestsLimit) {
    auto server = startPublic();
    // Each hop to a new address, as a chain of moves would be.
    server->respond([&server](const RecordedRequest& request) {
        // Appending one "x" per hop gives feed.ics, feed.icsx, feed.icsxx and so on, so no address
        // repeats and only the count of hops can end the chain.
        return redirectTo(server->url(QStringLiteral("localhost"))
                              .resolved(QUrl(QString::fromLatin1(request.target + "x"))),
                          307);
    });
    auto request = get(feedAt(*server));
    request.redirects = HttpClient::Redirects::secure;
    request.maxRedirects = 3;
    const auto reply = awaitWithin(HttpClient::fetch(request));
    ASSERT_TRUE(reply);
    ASSERT_FALSE(*reply);
    EXPECT_EQ(reply->error().httpStatus(), 307);
    // A limit of 3 counts redirects, not requests: the first request plus three followed hops make
    // 4. The fourth answer is again a 307, which is no longer followed and becomes the failure's
    // status.
    EXPECT_EQ(server->requests().size(), 4);
}
