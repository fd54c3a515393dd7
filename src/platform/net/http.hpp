// The HTTP client the game talks to its score server through: a request starts at once
// and hands back a handle; its reply comes on a later frame, carrying that handle.
// Backends: libcurl's multi interface on the desktop (polled once a frame), the
// browser's fetch in the WebAssembly build.
#pragma once
#include "platform/handle.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct HttpReply {
    Handle handle = 0;
    // The HTTP status of the reply; negative when no reply came: no connection, a
    // certificate that does not verify, or no answer within the client's time limit.
    int status = -1;
    std::string text;  // the body as it came
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a request for an absolute URL ("https://host/path?query") and returns its
    // handle at once; every request gets exactly one reply, a failure included.
    virtual Handle get(std::string_view url) = 0;
    virtual Handle post(std::string_view url, std::string_view body) = 0;
    // Moves the replies that came in since the last call to out, in the order they
    // came. The runtime calls it once at the start of every frame.
    virtual void poll(std::vector<HttpReply>& out) = 0;
    // Requests started whose replies poll has not handed out yet.
    virtual std::size_t pending() const = 0;
};

// A query value percent-encoded from its UTF-8 bytes: everything but the unreserved
// characters (A-Z a-z 0-9 - . _ ~) becomes %XX, so a value can never add or change a key
// ('+' is %2B, a space %20).
std::string urlEncode(std::string_view value);

}  // namespace rt
