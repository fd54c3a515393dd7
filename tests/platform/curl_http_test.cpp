// The desktop HTTP client against the real score server on loopback: replies by handle,
// certificates checked, failures and silence as negative statuses.
#include "platform/net/curl_http.hpp"
#include "support/score_server.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

std::vector<rt::HttpReply> settleAll(rt::CurlHttp& http)
{
    EXPECT_TRUE(http.settle(20s));
    std::vector<rt::HttpReply> out;
    http.poll(out);
    EXPECT_EQ(http.pending(), 0u);
    return out;
}

TEST(CurlHttp, RepliesCarryTheirHandlesAndTheServersStatus)
{
    testsupport::ScoreServer server;
    rt::CurlHttp http({server.ca()});
    const rt::Handle up = http.post(server.url() + "sendscore.php?player=Ann&score=12.5&email=a%40b", "");
    const rt::Handle board = http.get(server.url() + "getscore.php");
    const rt::Handle wrong = http.get(server.url() + "sendscore.php");
    EXPECT_NE(up, board);
    EXPECT_EQ(http.pending(), 3u);
    auto replies = settleAll(http);
    ASSERT_EQ(replies.size(), 3u);
    for (const auto& r : replies) {
        if (r.handle == up)
            EXPECT_EQ(r.status, 200);
        else if (r.handle == wrong)
            EXPECT_EQ(r.status, 405);
        else
            EXPECT_EQ(r.handle, board);
    }
}

TEST(CurlHttp, AnUntrustedCertificateIsAFailure)
{
    testsupport::ScoreServer server;
    rt::CurlHttp http;  // the system's authorities do not know the test's own
    http.get(server.url() + "getscore.php");
    auto replies = settleAll(http);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_LT(replies[0].status, 0);
    EXPECT_EQ(replies[0].text, "");
}

// The score server package's authority, given for loopback servers, makes the local
// server trusted; it never stands in for the file given as the one to trust.
TEST(CurlHttp, TheLoopbackAuthorityIsTrustedForAServerOnThisMachine)
{
    testsupport::ScoreServer server;
    const std::string localhost = "https://localhost:" + server.url().substr(server.url().rfind(':') + 1);
    rt::CurlHttp trusted({.loopbackCaFile = server.ca()});
    trusted.get(server.url() + "getscore.php");
    trusted.get(localhost + "getscore.php");
    for (const auto& r : settleAll(trusted)) EXPECT_EQ(r.status, 200);

    rt::CurlHttp missing({.loopbackCaFile = server.ca() + ".gone"});
    rt::CurlHttp overridden({.caFile = "/etc/ssl/certs/ca-certificates.crt", .loopbackCaFile = server.ca()});
    for (rt::CurlHttp* http : {&missing, &overridden}) {
        http->get(server.url() + "getscore.php");
        const auto replies = settleAll(*http);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_LT(replies[0].status, 0);
    }
}

// Only a host that is this machine by its own name or number is loopback: nothing that a
// resolver, a user part or a longer name could lead elsewhere.
TEST(CurlHttp, LoopbackAddressesAreTheMachinesOwnByNameOrNumber)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://localhost:8443/", true},
        {"https://LocalHost/getscore.php", true},
        {"https://127.0.0.1:8443/", true},
        {"https://127.255.3.4/", true},
        {"http://[::1]:8080/x", true},
        {"https://localhost", true},
        {"https://localhost.example.org/", false},
        {"https://localhost@example.org/", false},
        {"https://example.org@localhost/", false},
        {"https://127.0.0.1.example.org/", false},
        {"https://example.org/?localhost", false},
        {"https://example.org#localhost", false},
        {"https://128.0.0.1/", false},
        {"https://[::2]/", false},
        {"https://[::ffff:127.0.0.1]/", false},
        {"https://2130706433/", false},
        {"https://0x7f000001/", false},
        {"https://127.1/", false},
        {"localhost:8443", false},
        {"https:///", false},
    };
    for (const auto& [url, loopback] : cases) EXPECT_EQ(rt::isLoopbackUrl(url), loopback) << url;
}

TEST(CurlHttp, NoServerAndASilentOneAreFailures)
{
    testsupport::CannedServer silent(200, "", true);
    rt::CurlHttp http({std::nullopt, 300ms});
    const rt::Handle quiet = http.get(silent.url() + "getscore.php");
    http.get("http://127.0.0.1:1/getscore.php");
    http.get("ftp://127.0.0.1/getscore.php");
    const auto started = std::chrono::steady_clock::now();
    auto replies = settleAll(http);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    ASSERT_EQ(replies.size(), 3u);
    for (const auto& r : replies) EXPECT_LT(r.status, 0) << r.handle;
    EXPECT_EQ(replies.back().handle, quiet);
}

TEST(UrlEncode, EveryByteButTheUnreservedIsEscaped)
{
    EXPECT_EQ(rt::urlEncode("a&b=c?d+e f%g"), "a%26b%3Dc%3Fd%2Be%20f%25g");
    EXPECT_EQ(rt::urlEncode("Ян"), "%D0%AF%D0%BD");
    EXPECT_EQ(rt::urlEncode("A-z_0.9~"), "A-z_0.9~");
}

}  // namespace
