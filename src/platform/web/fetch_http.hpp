// The HTTP client of the browser version: the browser's own fetch, on the page's origin,
// so the score server's requests need no cross-origin rules. Replies come back on the
// frame loop through poll(), as with the desktop's client.
#pragma once
#include "platform/net/http.hpp"

#include <memory>

namespace rt::web {

class FetchHttp final : public HttpClient {
public:
    // Requests get no reply after this long: a reply with a negative status instead.
    explicit FetchHttp(int timeoutMs = 10000);
    ~FetchHttp() override;
    Handle get(std::string_view url) override;
    Handle post(std::string_view url, std::string_view body) override;
    void poll(std::vector<HttpReply>& out) override;
    std::size_t pending() const override;

    struct Shared;

private:
    Handle start(const char* method, std::string_view url, std::string_view body);
    std::shared_ptr<Shared> shared_;
    int timeoutMs_;
};

}  // namespace rt::web
