#include "http_server.hpp"

#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace jetfall::scores {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// What an idle connection holds while it waits for a request to begin.
constexpr std::size_t kFirstRead = 512;
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr std::size_t kWritePiece = 256 * 1024;
constexpr const char kBusy[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 16\r\n"
    "Connection: close\r\n\r\nConnection error";

std::string to_std(beast::string_view s)
{
    return std::string(s.data(), s.size());
}

bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const char* reason(int status)
{
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

// The Date field, formatted once a second per thread.
const std::string& http_date_now()
{
    thread_local std::time_t second = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != second) {
        second = now;
        std::tm tm{};
        gmtime_r(&now, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        text = buf;
    }
    return text;
}

std::string canonical_peer(const tcp::endpoint& e)
{
    net::ip::address a = e.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

// Connections held, in all and per client address.
class Admission {
public:
    Admission(const HttpLimits& limits, const std::vector<std::string>& unlimited)
        : limits_(limits), unlimited_(unlimited.begin(), unlimited.end())
    {
    }

    // True when the connection may stay; `per_address` tells release() what to undo.
    bool admit(const std::string& peer, bool& per_address)
    {
        const std::lock_guard lock(mutex_);
        if (total_ >= limits_.max_connections) return false;
        per_address = !unlimited_.contains(peer);
        if (per_address) {
            std::size_t& n = per_address_[peer];
            if (n >= limits_.per_address) return false;
            ++n;
        }
        ++total_;
        return true;
    }

    void release(const std::string& peer, bool per_address)
    {
        const std::lock_guard lock(mutex_);
        --total_;
        if (!per_address) return;
        const auto it = per_address_.find(peer);
        if (it != per_address_.end() && --it->second == 0) per_address_.erase(it);
    }

private:
    const HttpLimits limits_;
    const std::unordered_set<std::string> unlimited_;
    std::mutex mutex_;
    std::size_t total_ = 0;
    std::unordered_map<std::string, std::size_t> per_address_;
};

struct Shared {
    RequestHandler& handler;
    const HttpLimits limits;
    Admission admission;
    net::thread_pool& workers;
    std::atomic<bool> stopping{false};
    // Requests read and not yet answered, which a stop waits for.
    std::atomic<long> in_flight{0};
};

template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... StreamArgs>
    Session(Shared& shared, std::string peer, bool per_address, StreamArgs&&... args)
        : shared_(shared),
          limits_(shared.limits),
          peer_(std::move(peer)),
          per_address_(per_address),
          stream_(std::forward<StreamArgs>(args)...),
          buffer_(limits_.max_header + limits_.max_body + kFirstRead)
    {
    }

    ~Session()
    {
        done_working();
        shared_.admission.release(peer_, per_address_);
    }

    void start()
    {
        if constexpr (kTls) {
            lowest().expires_after(limits_.io_timeout);
            stream_.async_handshake(net::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (!ec) self->wait_request();
                                    });
        } else {
            wait_request();
        }
    }

private:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

    // Idle until a request's first byte: only then does its deadline start.
    void wait_request()
    {
        parser_.reset();
        if (shared_.stopping) return;
        if (buffer_.size() > 0) return read_header();
        buffer_.shrink_to_fit();
        lowest().expires_after(limits_.idle_timeout);
        stream_.async_read_some(buffer_.prepare(kFirstRead),
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return;
                                    self->buffer_.commit(n);
                                    self->read_header();
                                });
    }

    void read_header()
    {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits_.max_header));
        parser_->body_limit(limits_.max_body);
        lowest().expires_after(limits_.header_timeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->fail(ec);
                                    self->on_header();
                                });
    }

    void on_header()
    {
        const auto& req = parser_->get();
        const auto expect = req.find(http::field::expect);
        if (parser_->is_done() || expect == req.end() || !iequals(to_std(expect->value()), "100-continue")) {
            return read_body();
        }
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        net::async_write(stream_, net::buffer(kContinue),
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             if (!ec) self->read_body();
                         });
    }

    void read_body()
    {
        if (parser_->is_done()) return on_request();
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->fail(ec);
                             self->on_request();
                         });
    }

    void fail(beast::error_code ec)
    {
        if (ec == http::error::body_limit) return refuse(413, "Request too large");
        if (ec == http::error::header_limit) {
            const auto data = buffer_.data();
            const std::string_view seen(static_cast<const char*>(data.data()), data.size());
            const std::size_t line_end = seen.find("\r\n");
            if (line_end == std::string_view::npos || line_end > limits_.max_target + 16) {
                return refuse(414, "Request target too long");
            }
            return refuse(431, "Header fields too large");
        }
        // Closed, reset or out of time: there is nobody to answer.
        static const auto& parse_errors = make_error_code(http::error::bad_version).category();
        if (ec.category() != parse_errors || ec == http::error::end_of_stream || ec == http::error::partial_message) {
            return;
        }
        if (ec == http::error::bad_version) return refuse(505, "HTTP/1.1 only");
        refuse(400, "Bad request");
    }

    void working()
    {
        if (!working_) ++shared_.in_flight;
        working_ = true;
    }
    void done_working()
    {
        if (working_) --shared_.in_flight;
        working_ = false;
    }

    void on_request()
    {
        working();
        const auto& req = parser_->get();
        ++served_;
        head_request_ = req.method() == http::verb::head;
        http10_ = req.version() == 10;
        if (req.version() != 10 && req.version() != 11) return refuse(505, "HTTP/1.1 only");
        const beast::string_view raw_target = req.target();
        if (raw_target.size() > limits_.max_target) return refuse(414, "Request target too long");
        std::size_t fields = 0;
        std::size_t hosts = 0;
        std::size_t codings = 0;
        for (const auto& f : req) {
            ++fields;
            if (f.name() == http::field::host) ++hosts;
            if (f.name() == http::field::transfer_encoding) ++codings;
        }
        if (fields > limits_.max_header_fields) return refuse(431, "Too many header fields");
        if (hosts > 1 || (hosts == 0 && req.version() == 11)) return refuse(400, "One Host header field is required");
        if (codings > 0) {
            // The parser refused Content-Length beside Transfer-Encoding already;
            // a body in any coding but chunked has no length we can trust.
            const std::string te = to_std(req[http::field::transfer_encoding]);
            if (codings > 1 || !iequals(te, "chunked")) {
                const bool chunked_last =
                    te.size() >= 7 && iequals(std::string_view(te).substr(te.size() - 7), "chunked");
                return refuse(chunked_last ? 501 : 400, "Only the chunked transfer coding is understood");
            }
        }

        HttpRequest r;
        r.method = to_std(req.method_string());
        std::string target = to_std(raw_target);
        if (target.starts_with("http://") || target.starts_with("https://")) {
            const std::size_t authority = target.find("//") + 2;
            const std::size_t path = target.find_first_of("/?", authority);
            target = path == std::string::npos ? "/" : target.substr(path);
            if (target.front() == '?') target.insert(target.begin(), '/');
        }
        if (target.empty() || target.front() != '/') return refuse(400, "Bad request target");
        r.target = std::move(target);
        r.peer = peer_;
        for (auto [it, end] = req.equal_range("X-Forwarded-For"); it != end; ++it) {
            r.forwarded_for.push_back(to_std(it->value()));
        }
        r.accept_encoding = to_std(req[http::field::accept_encoding]);
        r.if_none_match = to_std(req[http::field::if_none_match]);
        r.if_modified_since = to_std(req[http::field::if_modified_since]);
        keep_alive_ = req.keep_alive() && served_ < limits_.keep_alive_requests;
        parser_.reset();

        if (!shared_.handler.waits(r)) return respond(safe_answer(shared_.handler, r), !keep_alive_);
        net::post(shared_.workers, [self = this->shared_from_this(), r = std::move(r)]() {
            HttpAnswer a = safe_answer(self->shared_.handler, r);
            net::post(self->stream_.get_executor(),
                      [self, a = std::move(a)]() mutable { self->respond(std::move(a), !self->keep_alive_); });
        });
    }

    static HttpAnswer safe_answer(RequestHandler& handler, const HttpRequest& r)
    {
        try {
            return handler.answer(r);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "jetfall-scores: request failed: %s\n", e.what());
            return HttpAnswer::text(503, "Connection error");
        }
    }

    void refuse(int status, const char* text)
    {
        keep_alive_ = false;
        respond(HttpAnswer::text(status, text), true);
    }

    void respond(HttpAnswer a, bool close)
    {
        working();
        close = close || shared_.stopping;
        const bool no_body = a.status == 304 || a.status < 200;
        head_.clear();
        head_ += "HTTP/1.1 ";
        head_ += std::to_string(a.status);
        head_ += ' ';
        head_ += reason(a.status);
        head_ += "\r\nDate: ";
        head_ += http_date_now();
        head_ += "\r\nServer: jetfall-scores\r\n";
        if (!no_body) {
            head_ += "Content-Type: " + a.content_type + "\r\nContent-Length: ";
            head_ += std::to_string(a.body ? a.body->size() : 0);
            head_ += "\r\n";
        }
        for (const auto& [name, value] : a.headers) head_ += name + ": " + value + "\r\n";
        if (close) {
            head_ += "Connection: close\r\n";
        } else if (http10_) {
            head_ += "Connection: keep-alive\r\n";
        }
        head_ += "\r\n";
        // A HEAD answer carries the length of the body it leaves out.
        body_ = no_body || head_request_ ? nullptr : std::move(a.body);

        close_after_ = close;
        write_piece(0);
    }

    // The answer goes out in pieces, each with its own deadline: a phone on a
    // slow line may take a while over the wasm, but must keep taking it.
    void write_piece(std::size_t offset)
    {
        const std::size_t body_size = body_ ? body_->size() : 0;
        const std::size_t piece = std::min(kWritePiece, body_size - offset);
        std::array<net::const_buffer, 2> buffers{net::const_buffer{}, net::const_buffer{}};
        if (offset == 0) buffers[0] = net::buffer(head_);
        if (piece > 0) buffers[1] = net::buffer(body_->data() + offset, piece);
        lowest().expires_after(limits_.io_timeout);
        net::async_write(stream_, buffers,
                         [self = this->shared_from_this(), next = offset + piece](beast::error_code ec, std::size_t) {
                             if (!ec && self->body_ && next < self->body_->size()) return self->write_piece(next);
                             self->body_.reset();
                             self->done_working();
                             if (ec) return;
                             if (self->close_after_) return self->finish();
                             self->wait_request();
                         });
    }

    void finish()
    {
        if constexpr (kTls) {
            lowest().expires_after(limits_.io_timeout);
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ignored;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    Shared& shared_;
    const HttpLimits& limits_;
    const std::string peer_;
    const bool per_address_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::size_t served_ = 0;
    bool keep_alive_ = false;
    bool head_request_ = false;
    bool http10_ = false;
    bool working_ = false;
    bool close_after_ = false;
    std::string head_;
    std::shared_ptr<const std::string> body_;
};

}  // namespace

class HttpServer::Impl {
public:
    Impl(RequestHandler& handler, const HttpLimits& limits, std::size_t threads, std::size_t workers,
         const TlsFiles* tls, const std::vector<std::string>& unlimited_peers)
        : workers_(workers), shared_{handler, limits, Admission(limits, unlimited_peers), workers_}
    {
        for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
            loops_.push_back(std::make_unique<net::io_context>(1));
        }
        acceptor_.emplace(*loops_.front());
        pause_.emplace(*loops_.front());
        if (tls) {
            ssl_.emplace(net::ssl::context::tls_server);
            SSL_CTX* ctx = ssl_->native_handle();
            SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
            // Idle TLS connections give their buffers back until they read again.
            SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS);
            beast::error_code ec;
            ssl_->use_certificate_chain_file(tls->cert, ec);
            if (!ec) ssl_->use_private_key_file(tls->key, net::ssl::context::pem, ec);
            if (ec || SSL_CTX_check_private_key(ctx) != 1) {
                throw std::runtime_error("cannot load the certificate " + tls->cert + " with the key " + tls->key);
            }
        }
    }

    ~Impl()
    {
        // Jobs still on the workers hold sessions of the loops.
        workers_.join();
        pause_.reset();
        acceptor_.reset();
    }

    int listen(const std::string& host, int port)
    {
        beast::error_code ec;
        const std::string name = host == "localhost" ? "127.0.0.1" : host;
        const auto address = net::ip::make_address(name, ec);
        if (ec) return -1;
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        acceptor_->open(endpoint.protocol(), ec);
        if (!ec) acceptor_->set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_->bind(endpoint, ec);
        if (!ec) acceptor_->listen(4096, ec);
        if (ec) return -1;
        return acceptor_->local_endpoint().port();
    }

    void run()
    {
        accept();
        std::vector<std::thread> threads;
        for (std::size_t i = 1; i < loops_.size(); ++i) {
            threads.emplace_back([this, i] { run_loop(*loops_[i]); });
        }
        run_loop(*loops_.front());
        for (std::thread& t : threads) t.join();
        // The uploads already on the workers are committed before we end.
        workers_.join();
    }

    // Takes no new connections, gives the requests being answered up to the
    // write deadline to finish, then ends the loops and every connection.
    void stop()
    {
        shared_.stopping = true;
        net::post(*loops_.front(), [this] {
            beast::error_code ignored;
            acceptor_->close(ignored);
        });
        const auto until = std::chrono::steady_clock::now() + shared_.limits.io_timeout;
        while (shared_.in_flight > 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (auto& loop : loops_) loop->stop();
    }

private:
    static void run_loop(net::io_context& loop)
    {
        const auto guard = net::make_work_guard(loop);
        loop.run();
    }

    void accept()
    {
        net::io_context& loop = *loops_[next_loop_++ % loops_.size()];
        acceptor_->async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || shared_.stopping) return;
            if (ec) {
                // Out of descriptors or another passing failure: wait a little
                // rather than spin on it.
                pause_->expires_after(kAcceptPause);
                pause_->async_wait([this](beast::error_code) { accept(); });
                return;
            }
            admit(std::move(socket));
            accept();
        });
    }

    void admit(tcp::socket socket)
    {
        beast::error_code ec;
        const tcp::endpoint remote = socket.remote_endpoint(ec);
        if (ec) return;
        std::string peer = canonical_peer(remote);
        bool per_address = false;
        if (!shared_.admission.admit(peer, per_address)) {
            if (!ssl_) ::send(socket.native_handle(), kBusy, sizeof kBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            return;
        }
        socket.set_option(tcp::no_delay(true), ec);
        if (ssl_) {
            std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(shared_, std::move(peer), per_address,
                                                                            std::move(socket), *ssl_)
                ->start();
        } else {
            std::make_shared<Session<beast::tcp_stream>>(shared_, std::move(peer), per_address, std::move(socket))
                ->start();
        }
    }

    // Sessions left in the loops die with them and still reach the
    // admission count and the TLS context, so those outlive the loops.
    net::thread_pool workers_;
    Shared shared_;
    std::optional<net::ssl::context> ssl_;
    std::vector<std::unique_ptr<net::io_context>> loops_;
    std::optional<tcp::acceptor> acceptor_;
    std::optional<net::steady_timer> pause_;
    std::size_t next_loop_ = 0;
};

HttpServer::HttpServer(RequestHandler& handler, const HttpLimits& limits, std::size_t threads, std::size_t workers,
                       const TlsFiles* tls, const std::vector<std::string>& unlimited_peers)
    : impl_(std::make_unique<Impl>(handler, limits, threads, workers, tls, unlimited_peers))
{
}

HttpServer::~HttpServer() = default;

int HttpServer::listen(const std::string& host, int port)
{
    return impl_->listen(host, port);
}

void HttpServer::run()
{
    impl_->run();
}

void HttpServer::stop()
{
    impl_->stop();
}

long raise_open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<long>(limit.rlim_cur);
}

}  // namespace jetfall::scores
