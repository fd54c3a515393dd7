// The desktop's HTTP client: libcurl's multi interface, driven from the frame loop
// without threads of its own. Certificates are always verified, against the system's
// authorities or the one file given.
#pragma once
#include "platform/net/http.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace rt {

struct CurlOptions {
    // A PEM file of the authorities to trust instead of the system's.
    std::optional<std::filesystem::path> caFile{};
    // A request with no complete reply by then fails.
    std::chrono::milliseconds timeout{10000};
    // Without caFile, the authority trusted for a server on this machine only (localhost,
    // 127.0.0.0/8, [::1]) when the file exists: the one the score server's package makes.
    // Every other address is checked against the system's authorities alone.
    std::optional<std::filesystem::path> loopbackCaFile{};
};

// Whether the address's host is this machine by its very name or number: "localhost",
// an IPv4 literal in 127.0.0.0/8 or [::1]. Anything that needs a resolver to tell is not.
bool isLoopbackUrl(std::string_view url);

class CurlHttp final : public HttpClient {
public:
    explicit CurlHttp(CurlOptions options = {});
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    Handle get(std::string_view url) override;
    Handle post(std::string_view url, std::string_view body) override;
    // Moves the transfers on without waiting and hands out the finished ones.
    void poll(std::vector<HttpReply>& out) override;
    std::size_t pending() const override;

    // Waits, up to the limit, until every request started has finished (its reply is
    // ready for the next poll). False when some are still under way at the limit.
    bool settle(std::chrono::milliseconds limit);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
