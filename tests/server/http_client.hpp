// A real HTTP client for the score server's tests: libcurl, as the game uses
// it, one connection kept alive per client.
#pragma once

#include <curl/curl.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace jetfall::scores::testing {

struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

struct Row {
    std::string name;
    std::string points;
    std::string date;
    bool operator==(const Row&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Row& r)
    {
        return os << r.name << '|' << r.points << '|' << r.date;
    }
};

class HttpClient {
public:
    // `ca_file`: the only authority trusted for HTTPS; verification is always on.
    explicit HttpClient(std::string base_url, std::string ca_file = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Reply get(const std::string& target, const std::vector<std::string>& headers = {});
    Reply post(const std::string& target, const std::vector<std::string>& headers = {}, const std::string& body = {});

    // The upload as the game sends it: each value percent-encoded.
    Reply upload(std::string_view player, std::string_view score, std::string_view email,
                 const std::vector<std::string>& headers = {});
    // The leaderboard's rows; fails the test when the reply is no table.
    std::vector<Row> board();

    static std::string escape(std::string_view value);

private:
    Reply perform(const std::string& target, bool post, const std::vector<std::string>& headers,
                  const std::string& body);

    std::string base_;
    std::string ca_file_;
    CURL* curl_;
};

// Today's date in UTC, as the server writes it.
std::string utc_today();

}  // namespace jetfall::scores::testing
