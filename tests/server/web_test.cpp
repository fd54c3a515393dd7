// The game's web build served by the score server from a folder: types,
// gzip, revalidation and cache lifetimes, and no way out of the folder.

#include "raw_http.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace jetfall::scores::testing {
namespace {

namespace fs = std::filesystem;

// Makes the folders on the way and replaces a file that is already there. The stream is a
// temporary, closed at the end of its statement, so the content is written before the function
// returns.
void write_file(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string repeated(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// Unpacks one whole gzip stream. Input that is cut short or damaged ends the loop with a code
// other than Z_STREAM_END, which fails the test, and what was unpacked so far is returned.
std::string gunzip(const std::string& gz)
{
    z_stream z{};
    // 15 is zlib's largest window, and the added 16 makes it accept the gzip format alone, not a
    // bare zlib stream.
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out;
    char buf[65536];
    // zlib's input pointer is not const by default, though inflate does not write through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    z.avail_in = static_cast<uInt>(gz.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        // avail_out is the space left over, so the difference is what this round produced; the
        // last round seldom fills the buffer.
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    EXPECT_EQ(rc, Z_STREAM_END);
    return out;
}

// Lays out a web folder with ordinary files, links and dot files, beside a file outside it, and
// serves it. Everything that must stay hidden holds the text TOP SECRET, so a test can look for
// that in an answer whatever its path.
class WebFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        web_ = dir_ / "web";
        // The length 8 is needed because the literal begins with a zero byte. The text after it
        // repeats, so it compresses well; the whole is 8 + 18 * 2000 = 36008 bytes.
        wasm_ = std::string("\0asm\1\0\0\0", 8) + repeated("jetfall wasm code ", 2000);
        write_file(web_ + "/index.html", "<!doctype html><title>Jetfall</title>" + repeated("<p>Jetfall</p>", 200));
        write_file(web_ + "/jetfall.js", repeated("var jetfall = 1;\n", 500));
        write_file(web_ + "/jetfall.wasm", wasm_);
        write_file(web_ + "/jetfall.data", repeated("DATA", 1000));
        write_file(web_ + "/style.css", repeated("body { margin: 0; }\n", 100));
        write_file(web_ + "/art.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>" + repeated(" ", 300));
        write_file(web_ + "/icon.png", "\x89PNG\r\n\x1a\n" + repeated("png", 300));
        write_file(web_ + "/info.json", "{\"game\": \"Jetfall\"}" + repeated(" ", 300));
        write_file(web_ + "/app.0123abcd.js", repeated("var versioned = 1;\n", 100));
        write_file(web_ + "/sub/index.html", "<p>sub</p>");
        // One level above the web folder, where the links below and the paths with two dots try to
        // reach it.
        write_file(dir_ / "secret.txt", "TOP SECRET");
        // A relative link is resolved from the folder it lies in: this one stays inside the web
        // folder, the next one leaves it.
        fs::create_symlink("jetfall.js", web_ + "/inside-link.js");
        fs::create_symlink("../secret.txt", web_ + "/out-link.txt");
        fs::create_symlink(dir_ / "secret.txt", web_ + "/out-absolute.txt");
        fs::create_directory_symlink("..", web_ + "/parent");
        fs::create_symlink(web_ + "/jetfall.js", web_ + "/inside-absolute.js");
        write_file(web_ + "/.env", "TOP SECRET");
        write_file(web_ + "/.git/config", "TOP SECRET");
        write_file(web_ + "/sub/.hidden.js", "TOP SECRET");
        // The link's own name has no leading dot, but the file it points to does.
        fs::create_symlink(".env", web_ + "/dot-link.txt");
        // Started last, with the whole folder in place.
        server_.emplace(std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", dir_ / "scores.db", "--web", web_});
    }

    // Sends one request as written. The target is not tidied, so two dots and percent escapes
    // reach the server as they are, where an ordinary client might resolve them first. Each line
    // in `headers` must end with \r\n, as the empty line that ends the head is added after it.
    std::optional<RawResponse> get(const std::string& target, const std::string& headers = {},
                                   const char* method = "GET")
    {
        return raw_exchange(server_->port(),
                            std::string(method) + " " + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n",
                            std::string_view(method) == "HEAD");
    }

    // Declared before the server and so destroyed after it, once nothing serves from the folder.
    TempDir dir_;
    std::string web_;
    std::string wasm_;
    std::optional<ServerProcess> server_;
};

TEST_F(WebFolderTest, FilesComeWithTheirTypesAndCacheLifetimes)
{
    // A null type means the answer must be 404. An address that carries a version, in its query or
    // in the file's name, may be kept for 31536000 seconds, which is 365 days, without asking
    // again. The plain names get no-cache: a client may store them but must ask before using them.
    const struct {
        const char* target;
        const char* type;
        const char* cache;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "no-cache"},
        {"/index.html", "text/html; charset=utf-8", "no-cache"},
        {"/jetfall.js", "text/javascript; charset=utf-8", "no-cache"},
        {"/jetfall.wasm", "application/wasm", "no-cache"},
        {"/jetfall.wasm?v=3", "application/wasm", "public, max-age=31536000, immutable"},
        {"/jetfall.data", "application/octet-stream", "no-cache"},
        {"/style.css", "text/css; charset=utf-8", "no-cache"},
        {"/art.svg", "image/svg+xml", "no-cache"},
        {"/icon.png", "image/png", "no-cache"},
        {"/info.json", "application/json", "no-cache"},
        {"/app.0123abcd.js", "text/javascript; charset=utf-8", "public, max-age=31536000, immutable"},
        {"/sub/", "text/html; charset=utf-8", "no-cache"},
        {"/inside-link.js", "text/javascript; charset=utf-8", "no-cache"},
        {"/inside-absolute.js", "text/javascript; charset=utf-8", "no-cache"},  // an absolute link inside
        {"/parent/web/jetfall.js", nullptr, nullptr},  // in by a link that leads out first
    };
    for (const auto& c : cases) {
        const auto r = get(c.target);
        ASSERT_TRUE(r) << c.target;
        // Ends the case here, before the null strings are compared with headers.
        if (!c.type) {
            EXPECT_EQ(r->status, 404) << c.target;
            continue;
        }
        EXPECT_EQ(r->status, 200) << c.target;
        EXPECT_EQ(r->header("content-type"), c.type) << c.target;
        EXPECT_EQ(r->header("cache-control"), c.cache) << c.target;
        EXPECT_FALSE(r->header("etag").empty()) << c.target;
        EXPECT_FALSE(r->header("last-modified").empty()) << c.target;
        EXPECT_EQ(r->header("content-encoding"), "") << c.target << ": no gzip unless asked for";
    }
    EXPECT_EQ(get("/jetfall.wasm")->body, wasm_);
    // A folder with its slash gives its index.html; without the slash, below, it is not found.
    EXPECT_EQ(get("/sub/")->body, "<p>sub</p>");
    EXPECT_EQ(get("/getscore.php")->status, 200) << "the score requests stay beside the files";
    EXPECT_EQ(get("/missing.js")->status, 404);
    EXPECT_EQ(get("/sub")->status, 404) << "a folder is no file";
    EXPECT_EQ(get("/index.html", {}, "POST")->status, 405);
}

TEST_F(WebFolderTest, GzipForClientsThatTakeIt)
{
    const auto plain = get("/jetfall.wasm");
    const auto gz = get("/jetfall.wasm", "Accept-Encoding: deflate, gzip, br\r\n");
    ASSERT_TRUE(plain && gz);
    EXPECT_EQ(gz->header("content-encoding"), "gzip");
    EXPECT_EQ(gz->header("content-type"), "application/wasm");
    EXPECT_EQ(gz->header("vary"), "Accept-Encoding");
    // A quarter of 36008 bytes is 9002, far more than this repeated text should need.
    EXPECT_LT(gz->body.size(), wasm_.size() / 4);
    EXPECT_EQ(gunzip(gz->body), wasm_);
    // With one tag for both, a cache could take the packed bytes for the plain ones when it asks
    // whether its copy still holds.
    EXPECT_NE(gz->header("etag"), plain->header("etag")) << "each encoding is its own representation";
    EXPECT_EQ(get("/jetfall.wasm", "Accept-Encoding: deflate, gzip, br\r\n")->body, gz->body) << "kept, not redone";

    // A weight above 0 accepts gzip, a star stands for it, and case does not matter. A weight of 0
    // refuses it, even beside a star, as the entry that names gzip counts before the general one.
    // The PNG stays plain though gzip is asked for.
    const struct {
        const char* target;
        const char* accept;
        bool gzipped;
    } cases[] = {
        {"/jetfall.js", "gzip", true},
        {"/jetfall.data", "gzip;q=0.5", true},
        {"/index.html", "*", true},
        {"/style.css", "GZIP", true},
        {"/jetfall.wasm", "gzip;q=0", false},
        {"/jetfall.wasm", "br", false},
        {"/jetfall.wasm", "*, gzip;q=0", false},
        {"/icon.png", "gzip", false},
    };
    for (const auto& c : cases) {
        const auto r = get(c.target, std::string("Accept-Encoding: ") + c.accept + "\r\n");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->header("content-encoding"), c.gzipped ? "gzip" : "") << c.target << " with " << c.accept;
    }
}

TEST_F(WebFolderTest, RevalidationAndHead)
{
    const auto first = get("/jetfall.js");
    ASSERT_TRUE(first);
    const std::string etag = first->header("etag");
    const auto same = get("/jetfall.js", "If-None-Match: " + etag + "\r\n");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 304);
    EXPECT_EQ(same->body, "");
    EXPECT_EQ(same->header("etag"), etag);
    // The header may list several tags, and one match is enough. The W/ prefix marks a weak tag,
    // which counts as equal here.
    EXPECT_EQ(get("/jetfall.js", "If-None-Match: \"other\", W/" + etag + "\r\n")->status, 304);
    EXPECT_EQ(get("/jetfall.js", "If-None-Match: \"other\"\r\n")->status, 200);
    // The file's own date sent back means it has not changed since; the date in 2001 below is
    // older than the file, so it comes in full.
    EXPECT_EQ(get("/jetfall.js", "If-Modified-Since: " + first->header("last-modified") + "\r\n")->status, 304);
    EXPECT_EQ(get("/jetfall.js", "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT\r\n")->status, 200);

    // A new build replaces the file: new content, new tag, the old one stale.
    write_file(web_ + "/jetfall.js", "var jetfall = 2;\n");
    // The first entry leaves the access time alone and the second moves the modification time to a
    // fixed later one. The rewrite may fall in the same second as the first write, and this makes
    // the dates differ for certain.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'900'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (web_ + "/jetfall.js").c_str(), times, 0), 0);
    const auto changed = get("/jetfall.js", "If-None-Match: " + etag + "\r\n");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, "var jetfall = 2;\n");
    EXPECT_NE(changed->header("etag"), etag);

    // HEAD tells the length and sends no body: the next answer on the
    // connection starts right after its header.
    RawConnection c(server_->port());
    // Both requests go out in one piece, so the second answer comes right behind the first on the
    // same connection.
    ASSERT_TRUE(c.send("HEAD /jetfall.wasm HTTP/1.1\r\nHost: x\r\n\r\nGET /sub/ HTTP/1.1\r\nHost: x\r\n\r\n"));
    const auto head = c.read_response(std::chrono::seconds(5), true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // The plain size, 36008, since this request does not ask for gzip.
    EXPECT_EQ(head->header("content-length"), std::to_string(wasm_.size()));
    const auto next = c.read_response();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, "<p>sub</p>");

    // A server may ignore a Range header. Asked for two ranges at once, this one sends the whole
    // file with 200, not 206.
    const auto ranged = get("/jetfall.wasm", "Range: bytes=0-3,4-7\r\n");
    EXPECT_EQ(ranged->status, 200);
    EXPECT_EQ(ranged->body, wasm_);
}

TEST_F(WebFolderTest, NothingOutsideTheFolderIsServed)
{
    // The paths leave by two dots, plain or escaped, by escaped slashes and backslashes, by a
    // second slash and by links. Others ask for dot files, hold a zero byte or a broken escape, or
    // have no leading slash. The two literals without a comma between them are one target,
    // /%2fetc/hostname.
    const char* targets[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/.%2e/secret.txt",
        "/sub/../../secret.txt",
        "/sub/%2e%2e/%2e%2e/secret.txt",
        "/..%2fsecret.txt",
        "/%2e%2e%2fsecret.txt",
        "/sub/..%5c..%5csecret.txt",
        "//secret.txt",
        "/%2f"
        "etc/hostname",
        "/etc/hostname",
        "/out-link.txt",
        "/out-absolute.txt",
        "/parent/secret.txt",
        "/index.html%00.png",
        "/.env",
        "/%2eenv",
        "/.git/config",
        "/sub/.hidden.js",
        "/dot-link.txt",
        "/%00",
        "/sub/%",
        "/sub/%zz",
        "../secret.txt",
        "http://x/../secret.txt",
    };
    for (const char* t : targets) {
        const auto r = get(t);
        ASSERT_TRUE(r) << t;
        // Either code will do, as some of these are bad requests and others are files that are not
        // found.
        EXPECT_TRUE(r->status == 404 || r->status == 400) << t << ": " << r->status;
        EXPECT_EQ(r->body.find("TOP SECRET"), std::string::npos) << t;
    }
    EXPECT_EQ(get("/index.html")->status, 200) << "still serving";
}

// A phone on a slow line takes the wasm for longer than the write deadline,
// piece by piece; a client that stops taking it is cut off.
TEST(WebFolderSlowClients, SteadyReadersGetTheWholeFileAndStalledOnesAreCutOff)
{
    TempDir dir;
    constexpr std::size_t kSize = 16u << 20;
    std::string big(kSize, '\0');
    // The cast keeps the low eight bits of the shifted product: for i = 1, 2654435761 >> 13 is
    // 324027, which leaves 187. The bytes vary, unlike a file of zeros.
    for (std::size_t i = 0; i < kSize; ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    write_file(dir / "web/big.data", big);
    ServerProcess server(
        {"--listen", "127.0.0.1:0", "--db", dir / "scores.db", "--web", dir / "web", "--io-timeout", "1"});
    const std::string request = "GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n";

    // Reads about `per_pause` bytes, sleeps for `pause` and starts over. It returns the bytes
    // received, heads included, once the peer closes, an error comes or nothing arrives for 3
    // seconds.
    const auto read_all = [](RawConnection& c, std::chrono::milliseconds pause, std::size_t per_pause) {
        std::size_t got = 0;
        char buf[65536];
        for (;;) {
            std::size_t this_round = 0;
            while (this_round < per_pause) {
                pollfd p{c.fd(), POLLIN, 0};
                if (poll(&p, 1, 3000) <= 0) return got;
                const ssize_t n = recv(c.fd(), buf, sizeof buf, 0);
                if (n <= 0) return got;
                got += static_cast<std::size_t>(n);
                this_round += static_cast<std::size_t>(n);
            }
            std::this_thread::sleep_for(pause);
        }
    };
    // Written by the thread and read after join(), so these need no lock.
    std::size_t steady = 0;
    double steady_seconds = 0;
    std::thread a([&] {
        RawConnection c(server.port());
        // The second request asks the server to close, so that reading ends with the connection
        // and not with the 3 seconds of silence, which would count in the time measured.
        ASSERT_TRUE(c.send(request + "GET /getscore.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        const auto t0 = std::chrono::steady_clock::now();
        // 2 MiB and then 300 ms: 16 MiB take about eight rounds, some 2.4 seconds of pauses,
        // against a deadline of 1 second.
        steady = read_all(c, std::chrono::milliseconds(300), 2u << 20);
        steady_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    std::size_t stalled = 0;
    std::thread b([&] {
        RawConnection c(server.port());
        ASSERT_TRUE(c.send(request));
        // Takes nothing for three times the deadline. What is read afterwards is what had already
        // been sent before the cut.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        // The round is larger than the whole file, so it ends when the connection does and the
        // pause is not reached.
        stalled = read_all(c, std::chrono::milliseconds(0), kSize * 2);
    });
    a.join();
    b.join();
    EXPECT_GT(steady, kSize) << "the whole file and the answer after it";
    EXPECT_GT(steady_seconds, 1.5) << "longer than the write deadline in all";
    EXPECT_LT(stalled, kSize) << "a client that stops reading is cut off";
}

TEST(WebFolderAbsent, OnlyTheScoreRequestsAreServed)
{
    TempDir dir;
    // Lies in the folder that holds the database; without --web it must not be served from there.
    write_file(dir / "index.html", "<p>not served</p>");
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", dir / "scores.db"});
    const auto r = raw_exchange(server.port(), "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

}  // namespace
}  // namespace jetfall::scores::testing

namespace jetfall::scores::testing {
namespace {

// Finds the rchar entry in Linux's /proc/<pid>/io, a list of names and numbers. It counts the
// bytes the process got from its read calls, including those the system had cached, so a file read
// twice counts twice. Gives -1 when the file cannot be opened or has no such entry.
long read_bytes_of(int pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

// However many first requests of a large file come at once, it is read once
// and compressed once, and all of them get the same answer.
TEST(WebFolderLargeFile, ManyFirstRequestsAtOnceReadAndCompressItOnce)
{
    TempDir dir;
    const std::string web = dir / "web";
    std::string big;
    // Adds lines with changing numbers until the text reaches 24 MiB, so the file is large but
    // still compresses.
    for (unsigned long i = 0; big.size() < (24u << 20); ++i) big += "level " + std::to_string(i * 7919 % 100003) + " jetfall\n";
    write_file(web + "/big.data", big);
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", dir / "scores.db", "--web", web});
    // Taken once the server is up, so what it read to start is not counted.
    const long before = read_bytes_of(server.pid());
    ASSERT_GE(before, 0);
    std::vector<std::thread> readers;
    // One place for each of the 64 threads, made beforehand so that none of them moves the vector
    // while another writes.
    std::vector<std::optional<RawResponse>> answers(64);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        readers.emplace_back([&, i] {
            // HEAD keeps 64 large bodies off the wire; the encoding and length in the head still
            // show that the packed form was made.
            answers[i] = raw_exchange(server.port(), "HEAD /big.data HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n",
                                      true);
        });
    }
    for (std::thread& t : readers) t.join();
    const long read = read_bytes_of(server.pid()) - before;
    for (const auto& a : answers) {
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200);
        EXPECT_EQ(a->header("content-encoding"), "gzip");
        EXPECT_EQ(a->header("content-length"), answers[0]->header("content-length"));
    }
    // The limit is one and a half times the file: a single read of 24 MiB stays under its 36 MiB,
    // a second one would make 48.
    EXPECT_LT(read, static_cast<long>(big.size() * 3 / 2)) << "read once, not once per request";
    const auto whole = raw_exchange(server.port(), "GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->body.size(), big.size());
    // Subtracting both earlier amounts leaves what was read for this last GET: under 4096 bytes
    // for a file of 24 MiB.
    EXPECT_LT(read_bytes_of(server.pid()) - before - read, 4096) << "then served from memory";
}

}  // namespace
}  // namespace jetfall::scores::testing
