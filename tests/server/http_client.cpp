/*
 * Sends the tests' HTTP requests through one reusable libcurl handle and turns the answers into
 * values a test can compare. Uploads and leaderboard reads both end in perform, which wipes the
 * handle's options, sets them afresh and gathers the answer into a Reply. A transport failure does
 * not throw: it shows in the reply's code, and the status stays 0 if no response came.
 */
#include "http_client.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace jetfall::scores::testing {
namespace {

// Set up before the tests start threads that each create their own client.
const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// libcurl calls this once per chunk, so the body grows by appending; returning anything but size *
// n would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* into)
{
    static_cast<std::string*>(into)->append(data, size * n);
    return size * n;
}

}  // namespace

HttpClient::HttpClient(std::string base_url, std::string ca_file)
    : base_(std::move(base_url)), ca_file_(std::move(ca_file)), curl_(curl_easy_init())
{
    EXPECT_TRUE(curl_ready);
}

HttpClient::~HttpClient()
{
    curl_easy_cleanup(curl_);
}

std::string HttpClient::escape(std::string_view value)
{
    // The result belongs to libcurl and must go back through curl_free. For example, "a&b" becomes
    // "a%26b" and can't split the query.
    char* e = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

Reply HttpClient::perform(const std::string& target, bool post, const std::vector<std::string>& headers,
                          const std::string& body)
{
    Reply r;
    // Drops the last request's options, so a GET after a POST isn't sent as a POST, but keeps the
    // open connection.
    curl_easy_reset(curl_);
    const std::string url = base_ + target;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
    // Clients run in several threads, where signal-based timeouts would be unsafe.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_file_.empty()) {
        curl_easy_setopt(curl_, CURLOPT_CAINFO, ca_file_.c_str());
        // Clears the default certificate directory, which would otherwise add authorities beside
        // ca_file_.
        curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
    }
    if (post) {
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so body must live until the transfer ends.
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    // The list, too, is only borrowed and may be freed only after the transfer.
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
    r.code = curl_easy_perform(curl_);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.status);
    curl_slist_free_all(list);
    return r;
}

Reply HttpClient::get(const std::string& target, const std::vector<std::string>& headers)
{
    return perform(target, false, headers, {});
}

Reply HttpClient::post(const std::string& target, const std::vector<std::string>& headers, const std::string& body)
{
    return perform(target, true, headers, body);
}

Reply HttpClient::upload(std::string_view player, std::string_view score, std::string_view email,
                         const std::vector<std::string>& headers)
{
    return post("/sendscore.php?player=" + escape(player) + "&score=" + escape(score) + "&email=" + escape(email),
                headers);
}

std::vector<Row> HttpClient::board()
{
    const Reply r = get("/getscore.php");
    EXPECT_EQ(r.code, CURLE_OK);
    EXPECT_EQ(r.status, 200);
    std::vector<std::string> fields;
    std::string piece;
    // "Ann|7|day|" yields three fields and leaves piece empty; text after the last separator would
    // stay in piece and fail the check below.
    for (const char c : r.body) {
        if (c == '|') {
            fields.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    EXPECT_TRUE(piece.empty()) << "the table ends with a separator: " << r.body;
    EXPECT_EQ(fields.size() % 3, 0U) << r.body;
    std::vector<Row> rows;
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) rows.push_back({fields[i], fields[i + 1], fields[i + 2]});
    return rows;
}

std::string utc_today()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

}  // namespace jetfall::scores::testing
