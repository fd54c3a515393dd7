// The score server's HTTP/1.1 layer: a few event-loop threads that hold every
// connection (idle, trickling or busy) for a few kilobytes each, a pool of
// workers for the requests that wait on the database and a smaller one for the
// reads that wait on files; a request the handler answers later (an upload on
// its way to the database's writer) is handed off and its answer comes back
// to the connection's loop. Every way in has a limit: connections in all and
// per address, deadlines, and the sizes of the request line, the header and
// the body. A full house closes the connections that give least (idle ones,
// then slow headers, then TLS handshakes) to make room for new ones.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace jetfall::scores {

struct HttpLimits {
    std::size_t max_connections = 10000;
    std::size_t per_address = 256;
    // From a request's first byte until its header and body are read; a
    // client that trickles its bytes does not extend it.
    std::chrono::seconds header_timeout{5};
    // A kept-alive connection waiting for its next request.
    std::chrono::seconds idle_timeout{5};
    // The TLS handshake, and each 256 KiB of a response until the client has taken it.
    std::chrono::seconds io_timeout{5};
    std::size_t max_target = 4096;
    std::size_t max_header = 8192;  // request line and header fields together
    std::size_t max_header_fields = 64;
    std::size_t max_body = 1024;  // Content-Length and chunked bodies alike
    // The body of a request the handler takes_large_body() of (a run's record).
    std::size_t max_large_body = 1 << 20;
    // Such bodies longer than max_body being read at once, in all: what they may hold
    // in memory is bounded by this many times max_large_body. Beyond, 503.
    std::size_t max_large_bodies = 64;
    std::size_t keep_alive_requests = 1000;
};

// A request as the service sees it, read whole and checked by the HTTP layer.
struct HttpRequest {
    std::string method;
    std::string target;                      // origin form: path and query
    std::string peer;                        // canonical address of the connection's other end
    std::vector<std::string> forwarded_for;  // each X-Forwarded-For field
    std::string accept_encoding;
    std::string if_none_match;
    std::string if_modified_since;
    std::string body;

    std::string_view path() const { return std::string_view(target).substr(0, target.find('?')); }
    std::string_view query() const
    {
        const std::size_t q = target.find('?');
        return q == std::string::npos ? std::string_view{} : std::string_view(target).substr(q + 1);
    }
    bool head() const { return method == "HEAD"; }
};

struct HttpAnswer {
    int status = 200;
    // A name that lives as long as the program (each is a literal), so that
    // an answer's type costs no copy.
    const char* content_type = "text/plain; charset=utf-8";
    std::shared_ptr<const std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpAnswer text(int status, std::string body)
    {
        HttpAnswer a;
        a.status = status;
        a.body = std::make_shared<const std::string>(std::move(body));
        return a;
    }
};

// Takes the answer to a request that was handed off: callable from any
// thread, once; the answer is then sent on the connection's own event loop.
using HttpReply = std::function<void(HttpAnswer)>;

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // True when the request is answered through hand_off() rather than answer().
    virtual bool hands_off(const HttpRequest&) const { return false; }
    // True when answering may wait (database, files): the answer is then made
    // on a worker, never on an event-loop thread.
    virtual bool waits(const HttpRequest& req) const = 0;
    virtual HttpAnswer answer(const HttpRequest& req) = 0;
    // Called on the event loop, so it must not wait: it does what is quick
    // and passes the request (it is the handler's to keep) and `reply` on to
    // whatever answers later, or calls `reply` at once.
    virtual void hand_off(HttpRequest&& req, HttpReply reply) { reply(answer(req)); }
    // True when the request may carry a body up to HttpLimits::max_large_body
    // rather than max_body; asked once its header is read.
    virtual bool takes_large_body(std::string_view method, std::string_view target) const { return false; }
};

struct TlsFiles {
    std::string cert;
    std::string key;
};

class HttpServer {
public:
    // `unlimited_peers`: addresses (our reverse proxies) that the per-address
    // connection limit does not apply to. Throws std::runtime_error when the
    // certificate or key cannot be loaded.
    HttpServer(RequestHandler& handler, const HttpLimits& limits, std::size_t threads, std::size_t workers,
               const TlsFiles* tls, const std::vector<std::string>& unlimited_peers);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; returns the port (the chosen one for port 0) or -1.
    int listen(const std::string& host, int port);
    // Serves until stop(); the requests already given to workers finish first.
    void run();
    // From any thread: no new connections; the requests being answered get
    // up to the write deadline before every connection ends.
    void stop();
    // One line on the connections: held now (by what they are doing), and
    // accepted, evicted to make room and refused since the start.
    std::string status();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Raises this process's limit of open files to its hard limit, for the
// connections a busy server holds; returns the new soft limit.
long raise_open_file_limit();

}  // namespace jetfall::scores
