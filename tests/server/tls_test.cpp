// The score server over HTTPS with the certificate made for this machine:
// clients that trust its authority get through, all others are turned away.

#include "http_client.hpp"
#include "raw_http.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace jetfall::scores::testing {
namespace {

// Runs the certificate maker on `dir` with a limit of 60 seconds and shows its output when it
// fails. It has to stay void, because ASSERT_EQ returns from the function it stands in.
void make_cert(const std::string& dir)
{
    const Finished f = run_to_end({dir}, std::chrono::seconds(60), JETFALL_MAKE_CERT);
    ASSERT_EQ(f.exit_code, 0) << f.output;
}

// Gives an empty string when the file cannot be opened.
std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ScoreServerTls, ServesOnlyClientsThatTrustItsAuthority)
{
    TempDir dir;
    make_cert(dir / "tls");
    // A second run makes a second authority, whose ca.pem did not sign the server's certificate.
    make_cert(dir / "stranger");
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", dir / "s.db", "--tls-cert", dir / "tls/server.pem",
                          "--tls-key", dir / "tls/server.key", "--upload-rate", "0"});
    // rfind with position 0 looks at the start of the string alone, so 0 means the address begins
    // with this prefix.
    ASSERT_EQ(server.base_url().rfind("https://127.0.0.1:", 0), 0U) << server.base_url();

    HttpClient trusting(server.base_url(), dir / "tls/ca.pem");
    EXPECT_EQ(trusting.upload("Ann", "12.5", "ann@x").status, 200);
    // The same server by name: the client checks the host it was given, so the certificate must
    // cover localhost as well as 127.0.0.1.
    HttpClient by_name("https://localhost:" + std::to_string(server.port()), dir / "tls/ca.pem");
    EXPECT_EQ(by_name.get("/getscore.php").status, 200);

    HttpClient stranger(server.base_url(), dir / "stranger/ca.pem");
    const Reply refused = stranger.upload("Eve", "99", "eve@x");
    EXPECT_EQ(refused.code, CURLE_PEER_FAILED_VERIFICATION);
    // The handshake failed before a request was sent, so there is no HTTP status.
    EXPECT_EQ(refused.status, 0);
    HttpClient plain("http://127.0.0.1:" + std::to_string(server.port()));
    EXPECT_NE(plain.get("/getscore.php").status, 200);

    // Ann's row alone shows that Eve's upload left nothing behind.
    EXPECT_EQ(trusting.board(), (std::vector<Row>{{"Ann", "12.50", utc_today()}}));
}

TEST(ScoreServerTls, HandshakesThatNeverEndAreCutOffAtTheDeadline)
{
    TempDir dir;
    make_cert(dir / "tls");
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", dir / "s.db", "--tls-cert", dir / "tls/server.pem",
                          "--tls-key", dir / "tls/server.key", "--io-timeout", "1"});
    RawConnection silent(server.port());
    RawConnection partial(server.port());
    // The length 11 is given because the literal holds zero bytes, and a string built without it
    // would end at the first.
    ASSERT_TRUE(partial.send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(silent.closed_within(std::chrono::seconds(4)));
    EXPECT_TRUE(partial.closed_within(std::chrono::seconds(4)));
    // The two waits run one after the other, so under 3 seconds in all means both deadlines of 1
    // second ran side by side.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    HttpClient trusting(server.base_url(), dir / "tls/ca.pem");
    EXPECT_EQ(trusting.get("/getscore.php").status, 200);
}

TEST(ScoreServerTls, LocalScriptMakesItsCertificateOnceAndServesHttps)
{
    TempDir dir;
    // Set before the script starts, since a child process gets its environment at launch.
    setenv("JETFALL_SCORES_PORT", "0", 1);
    setenv("JETFALL_SCORES_BIN", JETFALL_SCORES_BIN, 1);
    // Kept outside the block, whose end destroys the first server before the second one starts on
    // the same folder.
    std::string first_ca;
    {
        ServerProcess server({dir / "data", "--upload-rate", "0"}, JETFALL_LOCAL_SH);
        ASSERT_EQ(server.base_url().rfind("https://127.0.0.1:", 0), 0U);
        HttpClient c(server.base_url(), dir / "data/tls/ca.pem");
        EXPECT_EQ(c.upload("Ann", "3", "ann@x").status, 200);
        first_ca = read_file(dir / "data/tls/ca.pem");
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "data/scores.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/tls/ca.key")) << "the authority's key is not kept";
    // Masks out the owner's bits: mode 0600 leaves nothing and passes, 0640 leaves 0040 and fails.
    EXPECT_EQ(std::filesystem::status(dir / "data/tls/server.key").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    ServerProcess again({dir / "data", "--upload-rate", "0"}, JETFALL_LOCAL_SH);
    EXPECT_EQ(read_file(dir / "data/tls/ca.pem"), first_ca) << "the game keeps trusting the same authority";
    HttpClient c(again.base_url(), dir / "data/tls/ca.pem");
    EXPECT_EQ(c.board(), (std::vector<Row>{{"Ann", "3", utc_today()}}));
}

}  // namespace
}  // namespace jetfall::scores::testing
