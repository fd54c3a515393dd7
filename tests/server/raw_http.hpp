// HTTP spoken by hand over a plain socket, for the requests no well-behaved
// client sends: pipelines, conflicting lengths, trickles, floods, paths that
// a client library would tidy up.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace jetfall::scores::testing {

struct RawResponse {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& lower_name) const
    {
        const auto it = headers.find(lower_name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class RawConnection {
public:
    // Connects to 127.0.0.1:port from the loopback address `from`.
    explicit RawConnection(int port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool send(std::string_view bytes);
    // The next response, its body read by Content-Length (none for HEAD or
    // 304); nullopt when the connection ends or the time runs out first.
    std::optional<RawResponse> read_response(std::chrono::milliseconds limit = std::chrono::seconds(10),
                                             bool head = false);
    // True when the server closes the connection (end of stream or reset)
    // within the limit; whatever it sends before is dropped.
    bool closed_within(std::chrono::milliseconds limit);

private:
    bool fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    std::string buffer_;
};

// One request on a connection of its own.
std::optional<RawResponse> raw_exchange(int port, std::string_view request, bool head = false);

// Resident and peak memory of a process in KiB, from /proc.
long memory_kib(int pid, const char* field = "VmRSS:");

// Lets this process hold as many descriptors as its hard limit allows.
long raise_descriptor_limit();

}  // namespace jetfall::scores::testing
