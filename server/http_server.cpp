#include "http_server.hpp"

#include "tls_stream.hpp"

#include <malloc.h>
#include <sys/ioctl.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <limits>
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
// Requests that wait on files rather than on the database have workers of their own.
constexpr std::size_t kReadWorkers = 4;
// Once the house has been full this recently, connections get short deadlines.
constexpr auto kPressureSpell = std::chrono::seconds(5);
constexpr auto kShortDeadline = std::chrono::seconds(1);
// A closing connection keeps reading (and dropping) what its client still
// sends for this long, so that the answer is not lost to a reset.
constexpr auto kLinger = std::chrono::seconds(2);
// TLS handshakes past their client's hello, each holding some 40 KB of
// OpenSSL's until it ends, at once on a loop: a burst of new connections
// waits its turn (holding only its socket) rather than all holding that at
// once. A handshake whose client takes longer than kSlowHandshake gives its
// place up (and goes on without), so that stalled clients hold nobody up
// for longer; and one that has waited kLongestTurn for a place begins without
// one, so that a flood of clients that send their hello and stall delays a
// player's handshake by that at most (their memory is then held as it would
// be with no places at all, until the full house or their deadline closes them).
constexpr std::size_t kHandshakesAtOnce = 32;
constexpr auto kSlowHandshake = std::chrono::milliseconds(100);
constexpr auto kLongestTurn = std::chrono::milliseconds(500);
// Small answers go out with their head in one write.
constexpr std::size_t kJoinedAnswer = 16 * 1024;
using Clock = std::chrono::steady_clock;

// A plain connection's socket, stream and deadlines work on their loop's own
// executor, named as such, rather than on Asio's type-erased one, which every
// read, write and deadline of a request copied, queried and destroyed.
using LoopExecutor = net::io_context::executor_type;
using PlainSocket = tcp::socket::rebind_executor<LoopExecutor>::other;
using PlainStream = beast::basic_stream<tcp, LoopExecutor>;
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
    enum class Verdict { Admitted, Full, AddressFull };

    Admission(const HttpLimits& limits, const std::vector<std::string>& unlimited)
        : limits_(limits), unlimited_(unlimited.begin(), unlimited.end())
    {
    }

    // `make_room`: the house is full, but a connection is being closed for
    // this one. `per_address` tells release() what to undo.
    Verdict admit(const std::string& peer, bool& per_address, bool make_room)
    {
        const std::lock_guard lock(mutex_);
        if (total_ >= limits_.max_connections && !make_room) return Verdict::Full;
        per_address = !unlimited_.contains(peer);
        if (per_address) {
            const auto it = per_address_.find(peer);
            if (it != per_address_.end() && it->second >= limits_.per_address) return Verdict::AddressFull;
            if (it == per_address_.end()) {
                per_address_.emplace(peer, 1);
            } else {
                ++it->second;
            }
        }
        ++total_;
        peak_ = std::max(peak_, total_);
        return Verdict::Admitted;
    }

    void release(const std::string& peer, bool per_address)
    {
        const std::lock_guard lock(mutex_);
        --total_;
        if (!per_address) return;
        const auto it = per_address_.find(peer);
        if (it != per_address_.end() && --it->second == 0) per_address_.erase(it);
    }

    std::size_t total()
    {
        const std::lock_guard lock(mutex_);
        return total_;
    }

    // The most held at once since the last call, and now.
    std::pair<std::size_t, std::size_t> take_peak()
    {
        const std::lock_guard lock(mutex_);
        const std::size_t peak = peak_;
        peak_ = total_;
        return {peak, total_};
    }

private:
    const HttpLimits limits_;
    const std::unordered_set<std::string> unlimited_;
    std::mutex mutex_;
    std::size_t total_ = 0;
    std::size_t peak_ = 0;
    std::unordered_map<std::string, std::size_t> per_address_;
};

// What a connection is doing, for choosing which to close when the house is
// full: the idle ones give least, then those still sending their header,
// then TLS handshakes. Connections being answered are never chosen.
enum class Phase { Idle, Header, Handshake, Busy };
constexpr std::size_t kListedPhases = 3;

class Tracked {
public:
    virtual ~Tracked() = default;
    // Ends the connection at once; called on its own loop.
    virtual void evict() = 0;

private:
    friend class Registry;
    Phase phase_ = Phase::Busy;
    Tracked* prev_ = nullptr;
    Tracked* next_ = nullptr;
};

// The connections of one event loop in each phase, oldest first. Touched
// only from that loop's thread; the counts are read by the status line.
class Registry {
public:
    void enter(Tracked& t, Phase phase)
    {
        leave(t);
        t.phase_ = phase;
        if (phase == Phase::Busy) return;
        List& l = lists_[index(phase)];
        t.prev_ = l.tail;
        t.next_ = nullptr;
        (l.tail ? l.tail->next_ : l.head) = &t;
        l.tail = &t;
        counts_[index(phase)].fetch_add(1, std::memory_order_relaxed);
    }

    void leave(Tracked& t)
    {
        if (t.phase_ == Phase::Busy) return;
        List& l = lists_[index(t.phase_)];
        (t.prev_ ? t.prev_->next_ : l.head) = t.next_;
        (t.next_ ? t.next_->prev_ : l.tail) = t.prev_;
        t.prev_ = t.next_ = nullptr;
        counts_[index(t.phase_)].fetch_sub(1, std::memory_order_relaxed);
        t.phase_ = Phase::Busy;
    }

    // The connection to close for a new one, or nullptr when all are busy.
    Tracked* victim() const
    {
        for (const List& l : lists_) {
            if (l.head) return l.head;
        }
        return nullptr;
    }

    long count(Phase phase) const { return counts_[index(phase)].load(std::memory_order_relaxed); }

private:
    struct List {
        Tracked* head = nullptr;
        Tracked* tail = nullptr;
    };
    static std::size_t index(Phase p) { return static_cast<std::size_t>(p); }

    std::array<List, kListedPhases> lists_{};
    std::array<std::atomic<long>, kListedPhases> counts_{};
};

// The places for TLS handshakes of one loop (kHandshakesAtOnce), and the
// connections waiting for one; touched only from that loop's thread.
class HandshakePlaces {
public:
    struct Ticket {
        std::size_t index = kHandshakesAtOnce;  // none
        std::uint64_t generation = 0;
    };

    // A free place, or one held for longer than kSlowHandshake, whose
    // handshake goes on without it.
    std::optional<Ticket> take()
    {
        const auto now = Clock::now();
        std::size_t oldest = 0;
        for (std::size_t i = 0; i < places_.size(); ++i) {
            if (!places_[i].held) return hold(i, now);
            if (places_[i].since < places_[oldest].since) oldest = i;
        }
        if (now - places_[oldest].since >= kSlowHandshake) return hold(oldest, now);
        return std::nullopt;
    }

    // The handshake has ended: its place (if still its own) goes to the
    // first waiting that still wants it.
    void give_back(Ticket t)
    {
        if (t.index >= places_.size() || !places_[t.index].held || places_[t.index].generation != t.generation) {
            return;
        }
        places_[t.index].held = false;
        while (!waiting_.empty()) {
            const std::function<bool()> next = std::move(waiting_.front());
            waiting_.pop_front();
            if (next()) break;
        }
    }

    // `go` is called when a place is free; it returns false when its
    // connection no longer wants one (gone, or gone ahead).
    void wait(std::function<bool()> go) { waiting_.push_back(std::move(go)); }

private:
    struct Place {
        bool held = false;
        std::uint64_t generation = 0;
        Clock::time_point since{};
    };

    Ticket hold(std::size_t i, Clock::time_point now)
    {
        Place& p = places_[i];
        p.held = true;
        p.since = now;
        return {i, ++p.generation};
    }

    std::array<Place, kHandshakesAtOnce> places_{};
    std::deque<std::function<bool()>> waiting_;
};

struct Shared {
    RequestHandler& handler;
    const HttpLimits limits;
    Admission admission;
    net::thread_pool& workers;  // whatever waits on the database and is not handed off
    net::thread_pool& readers;  // reads that wait on files
    std::atomic<bool> stopping{false};
    // Requests read and not yet answered, which a stop waits for.
    std::atomic<long> in_flight{0};
    // Replies of handed-off requests still held anywhere (HandedOff): the
    // loops outlive them.
    std::atomic<long> handed_off{0};
    // Large bodies being read now (HttpLimits::max_large_bodies).
    std::atomic<std::size_t> large_bodies{0};
    std::atomic<long> accepted{0};
    std::atomic<long> evicted{0};
    std::atomic<long> refused_full{0};
    std::atomic<long> refused_address{0};
    // When the house was last full (steady clock, in nanoseconds).
    std::atomic<std::int64_t> last_full{std::numeric_limits<std::int64_t>::min() / 2};

    static std::int64_t now_ns() { return Clock::now().time_since_epoch().count(); }
    bool pressed() const
    {
        return now_ns() - last_full.load(std::memory_order_relaxed) <
               std::chrono::duration_cast<Clock::duration>(kPressureSpell).count();
    }
    // Under pressure every wait is short, as the connections that cost most
    // are being closed anyway.
    Clock::duration deadline(std::chrono::seconds usual) const
    {
        return pressed() ? std::min<Clock::duration>(usual, kShortDeadline) : Clock::duration(usual);
    }
};

// Held by every copy of a handed-off request's reply, so that the server
// ends only once none is left that could still post to a loop.
class HandedOff {
public:
    explicit HandedOff(Shared& shared) : shared_(&shared) { ++shared_->handed_off; }
    HandedOff(const HandedOff& other) : shared_(other.shared_) { ++shared_->handed_off; }
    HandedOff(HandedOff&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
    HandedOff& operator=(const HandedOff&) = delete;
    HandedOff& operator=(HandedOff&&) = delete;
    ~HandedOff()
    {
        if (shared_) --shared_->handed_off;
    }

private:
    Shared* shared_;
};

// The answers of handed-off requests on their way back to one loop. The
// store's writer answers a whole transaction's uploads at once: they wait here
// together, and the loop is handed one job for as many as are waiting rather
// than one each (each a lock of its queue, an allocation, often a wake-up).
class Replies : public net::execution_context::service {
public:
    inline static net::execution_context::id id;

    explicit Replies(net::execution_context& context) : net::execution_context::service(context) {}

    // The connection (held until the answer is given) and how to give it.
    struct Reply {
        std::shared_ptr<void> session;
        void (*deliver)(void* session, HttpAnswer&& answer);
        HttpAnswer answer;
    };

    // From any thread; `loop` runs this service's context.
    template <class Executor>
    void add(const Executor& loop, Reply reply)
    {
        bool post = false;
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(reply));
            post = !posted_;
            posted_ = true;
        }
        if (post) net::post(loop, [this] { deliver_waiting(); });
    }

private:
    // On the loop.
    void deliver_waiting()
    {
        {
            const std::lock_guard lock(mutex_);
            delivering_.swap(waiting_);
            posted_ = false;
        }
        for (Reply& r : delivering_) r.deliver(r.session.get(), std::move(r.answer));
        delivering_.clear();
    }

    // The loop has ended: what still waits ends with it.
    void shutdown() override
    {
        std::vector<Reply> dropped;
        {
            const std::lock_guard lock(mutex_);
            dropped.swap(waiting_);
        }
        delivering_.clear();
    }

    std::mutex mutex_;
    std::vector<Reply> waiting_;
    bool posted_ = false;
    std::vector<Reply> delivering_;
};

template <class Stream>
class Session : public Tracked, public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... StreamArgs>
    Session(Shared& shared, Registry& registry, std::string peer, bool per_address, StreamArgs&&... args)
        : shared_(shared),
          registry_(registry),
          limits_(shared.limits),
          peer_(std::move(peer)),
          per_address_(per_address),
          stream_(std::forward<StreamArgs>(args)...),
          buffer_(limits_.max_header + std::max(limits_.max_body, limits_.max_large_body) + kFirstRead)
    {
    }

    ~Session() override
    {
        end_handshake();
        registry_.leave(*this);
        done_working();
        release_large_body();
        shared_.admission.release(peer_, per_address_);
    }

    void start()
    {
        if constexpr (kTls) {
            registry_.enter(*this, Phase::Handshake);
            lowest().expires_after(shared_.deadline(limits_.io_timeout));
            stream_.async_handshake([self = this->shared_from_this()](beast::error_code ec) {
                self->end_handshake();
                if (!ec) self->wait_request();
            });
        } else {
            wait_request();
        }
    }

    void evict() override
    {
        registry_.leave(*this);
        lowest().close();
    }

    // The place among the loop's TLS handshakes that its greeter took for
    // it, given back when the handshake ends; before start().
    void hold_place(HandshakePlaces& places, HandshakePlaces::Ticket t)
    {
        places_ = &places;
        place_ = t;
    }

private:
    static constexpr bool kTls = !std::is_same_v<Stream, PlainStream>;

    // The handshake's place (kHandshakesAtOnce) goes to the next waiting.
    void end_handshake()
    {
        if (!places_) return;
        std::exchange(places_, nullptr)->give_back(place_);
    }

    // What the deadlines, the close and the socket are had from: the TLS
    // stream keeps them itself.
    Stream& lowest() { return stream_; }

    // Idle until a request's first byte: only then does its deadline start.
    void wait_request()
    {
        parser_.reset();
        if (shared_.stopping) return;
        if (buffer_.size() > 0) return read_header();
        buffer_.shrink_to_fit();
        registry_.enter(*this, Phase::Idle);
        lowest().expires_after(shared_.deadline(limits_.idle_timeout));
        stream_.async_read_some(buffer_.prepare(kFirstRead),
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return;
                                    self->buffer_.commit(n);
                                    self->read_header();
                                });
    }

    void read_header()
    {
        registry_.enter(*this, Phase::Header);
        parser_.emplace();
        line_read_ = false;
        parser_->header_limit(static_cast<std::uint32_t>(limits_.max_header));
        // The largest any request may have until its header tells which it is.
        parser_->body_limit(std::max(limits_.max_body, limits_.max_large_body));
        lowest().expires_after(shared_.deadline(limits_.header_timeout));
        parse_header();
    }

    // A header line that begins with a space or a tab continues the one
    // before (the obsolete line folding): such requests are refused rather
    // than joined, since two readers may join them differently.
    static bool folded(std::string_view seen)
    {
        for (std::size_t i = seen.find('\n'); i != std::string_view::npos && i + 1 < seen.size();
             i = seen.find('\n', i + 1)) {
            const char next = seen[i + 1];
            if (next == ' ' || next == '\t') return true;
            if (next == '\r' || next == '\n') break;
        }
        return false;
    }

    std::string_view unread() const
    {
        const auto data = buffer_.data();
        return {static_cast<const char*>(data.data()), data.size()};
    }

    // The header is read here rather than by Beast's reader, so that its raw
    // lines can be looked at before the parser joins folded ones.
    void parse_header()
    {
        if (buffer_.size() > 0) {
            if (folded(unread())) return refuse(400, "Folded header lines are not accepted");
            beast::error_code ec;
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            line_read_ = line_read_ || used > 0;
            if (ec != http::error::need_more) {
                if (ec) return fail(ec);
                if (parser_->is_header_done()) return on_header();
            }
        }
        const std::size_t room = buffer_.max_size() - buffer_.size();
        if (room == 0) return refuse(431, "Header fields too large");
        stream_.async_read_some(buffer_.prepare(std::min(room, kFirstRead * 4)),
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return;
                                    self->buffer_.commit(n);
                                    self->parse_header();
                                });
    }

    void on_header()
    {
        const auto& req = parser_->get();
        const std::size_t body_limit =
            shared_.handler.takes_large_body(to_std(req.method_string()), to_std(req.target()))
                ? limits_.max_large_body
                : limits_.max_body;
        const auto length = parser_->content_length();
        if (length && *length > body_limit) return refuse(413, "Request too large");
        // A body that may be longer than the usual ones takes one of the places for
        // them, or the request is answered as the database's own overload would be.
        if (body_limit > limits_.max_body && !parser_->is_done() && (!length || *length > limits_.max_body)) {
            if (shared_.large_bodies.fetch_add(1) >= limits_.max_large_bodies) {
                --shared_.large_bodies;
                return refuse(503, "Connection error");
            }
            large_body_ = true;
        }
        parser_->body_limit(body_limit);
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
            // The request line alone past its limit is a target too long;
            // anything else is the fields. Once the parser has taken the
            // request line, what is left is fields.
            const std::string_view seen = unread();
            const std::size_t line_end = seen.find('\n');
            if (!line_read_ && (line_end == std::string_view::npos ? seen.size() > limits_.max_target + 16
                                                                   : line_end > limits_.max_target + 16)) {
                return refuse(414, "Request target too long");
            }
            return refuse(431, "Header fields too large");
        }
        // Closed, reset or out of time: there is nobody to answer.
        static const auto& parse_errors = make_error_code(http::error::bad_version).category();
        if (ec.category() != parse_errors || ec == http::error::end_of_stream || ec == http::error::partial_message) {
            return;
        }
        // A well-formed version we do not speak is answered 505; a request
        // line the parser cannot read (bare LF line ends among them) is
        // malformed.
        if (ec == http::error::bad_version && speaks_other_version(unread())) return refuse(505, "HTTP/1.1 only");
        refuse(400, "Bad request");
    }

    // The request line ends in " HTTP/d.d" and CRLF.
    static bool speaks_other_version(std::string_view seen)
    {
        const std::size_t end = seen.find("\r\n");
        if (end == std::string_view::npos || end < 9) return false;
        const std::string_view v = seen.substr(end - 9, 9);
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        return v.starts_with(" HTTP/") && digit(v[6]) && v[7] == '.' && digit(v[8]) &&
               seen.substr(0, end).find('\n') == std::string_view::npos;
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

    void release_large_body()
    {
        if (large_body_) --shared_.large_bodies;
        large_body_ = false;
    }

    void on_request()
    {
        registry_.enter(*this, Phase::Busy);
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
        r.body = std::move(parser_->get().body());
        keep_alive_ = req.keep_alive() && served_ < limits_.keep_alive_requests;
        parser_.reset();

        if (shared_.handler.hands_off(r)) return hand_off(std::move(r));
        if (!shared_.handler.waits(r)) return respond(safe_answer(shared_.handler, r), !keep_alive_);
        // Reads wait on files, never behind the claims waiting on the database.
        net::thread_pool& pool = r.method == "GET" || r.head() ? shared_.readers : shared_.workers;
        net::post(pool, [self = this->shared_from_this(), r = std::move(r)]() mutable {
            HttpAnswer a = safe_answer(self->shared_.handler, r);
            const auto loop = self->stream_.get_executor();
            net::post(loop, [self = std::move(self), a = std::move(a)]() mutable {
                self->respond(std::move(a), !self->keep_alive_);
            });
        });
    }

    // The handler answers when it can, from any thread; the answer comes
    // back to this connection's loop to be sent.
    void hand_off(HttpRequest&& r)
    {
        awaiting_ = true;
        try {
            shared_.handler.hand_off(std::move(r), [self = this->shared_from_this(),
                                                    counted = HandedOff(shared_)](HttpAnswer a) mutable {
                // The loop gets this thread's hold on the connection, so that
                // the connection never ends on a thread not its own.
                const auto loop = self->stream_.get_executor();
                Replies& replies = net::use_service<Replies>(net::query(loop, net::execution::context));
                replies.add(loop, Replies::Reply{std::move(self),
                                                 [](void* session, HttpAnswer&& answer) {
                                                     static_cast<Session*>(session)->deliver(std::move(answer));
                                                 },
                                                 std::move(a)});
            });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "jetfall-scores: request failed: %s\n", e.what());
            deliver(HttpAnswer::text(503, "Connection error"));
        }
    }

    // A handed-off request's answer, once: a reply that comes after the
    // handler failed (or twice) is dropped.
    void deliver(HttpAnswer a)
    {
        if (!awaiting_) return;
        awaiting_ = false;
        respond(std::move(a), !keep_alive_);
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
        release_large_body();
        registry_.enter(*this, Phase::Busy);
        keep_alive_ = false;
        respond(HttpAnswer::text(status, text), true);
    }

    void respond(HttpAnswer a, bool close)
    {
        working();
        // The body was read, waited on a worker and is answered: its place is free.
        release_large_body();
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
            head_ += "Content-Type: ";
            head_ += a.content_type;
            head_ += "\r\nContent-Length: ";
            head_ += std::to_string(a.body ? a.body->size() : 0);
            head_ += "\r\n";
        }
        for (const auto& [name, value] : a.headers) {
            head_ += name;
            head_ += ": ";
            head_ += value;
            head_ += "\r\n";
        }
        if (close) {
            head_ += "Connection: close\r\n";
        } else if (http10_) {
            head_ += "Connection: keep-alive\r\n";
        }
        head_ += "\r\n";
        // A HEAD answer carries the length of the body it leaves out.
        body_ = no_body || head_request_ ? nullptr : std::move(a.body);
        // A small answer goes out in one write (one TLS record, one segment).
        if (body_ && body_->size() <= kJoinedAnswer) {
            head_ += *body_;
            body_.reset();
        }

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
                             if (self->head_.capacity() > kFirstRead * 2) std::string().swap(self->head_);
                             self->done_working();
                             if (ec) return;
                             if (self->close_after_) return self->finish();
                             self->wait_request();
                         });
    }

    // The answer is out: end TLS, then stop sending and read (and drop) what
    // the client still sends for a little while, so that the close does not
    // reset the connection and take the answer with it before it is read.
    void finish()
    {
        registry_.enter(*this, Phase::Idle);
        linger_until_ = Clock::now() + kLinger;
        if constexpr (kTls) {
            lowest().expires_at(linger_until_);
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->linger(); });
        } else {
            linger();
        }
    }

    void linger()
    {
        beast::error_code ec;
        lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return;
        drain();
    }

    void drain()
    {
        thread_local std::array<char, 4096> dropped;
        lowest().expires_at(linger_until_);
        auto again = [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec) self->drain();
        };
        // Past the close, what comes is no longer TLS.
        if constexpr (kTls) {
            stream_.async_read_raw(net::buffer(dropped), std::move(again));
        } else {
            stream_.async_read_some(net::buffer(dropped), std::move(again));
        }
    }

    Shared& shared_;
    Registry& registry_;
    const HttpLimits& limits_;
    const std::string peer_;
    const bool per_address_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::size_t served_ = 0;
    bool keep_alive_ = false;
    bool head_request_ = false;
    bool large_body_ = false;  // holds one of the places for large bodies, until answered
    bool http10_ = false;
    bool working_ = false;
    bool awaiting_ = false;  // a handed-off request's answer is still to come
    bool close_after_ = false;
    bool line_read_ = false;  // the parser has taken this request's first line
    HandshakePlaces* places_ = nullptr;  // while the TLS handshake holds a place
    HandshakePlaces::Ticket place_;
    std::string head_;
    std::shared_ptr<const std::string> body_;
    Clock::time_point linger_until_{};
};

// A TLS connection before its client has said its ClientHello: it holds only
// its socket (no TLS state, no buffers) until the hello's first record is
// whole, so that stalled handshakes cost a few hundred bytes each.
class Greeter : public Tracked, public std::enable_shared_from_this<Greeter> {
public:
    Greeter(Shared& shared, Registry& registry, HandshakePlaces& places, std::string peer, bool per_address,
            tcp::socket socket, net::ssl::context& tls)
        : shared_(shared),
          registry_(registry),
          peer_(std::move(peer)),
          per_address_(per_address),
          socket_(std::move(socket)),
          timer_(socket_.get_executor()),
          tls_(tls),
          places_(places)
    {
    }

    ~Greeter() override
    {
        registry_.leave(*this);
        if (!handed_over_) shared_.admission.release(peer_, per_address_);
    }

    void start()
    {
        registry_.enter(*this, Phase::Handshake);
        timer_.expires_after(shared_.deadline(shared_.limits.io_timeout));
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->registry_.leave(*self);
            beast::error_code ignored;
            self->socket_.close(ignored);
            self->again_.cancel();
        });
        look();
    }

    void evict() override
    {
        registry_.leave(*this);
        beast::error_code ignored;
        socket_.close(ignored);
        timer_.cancel();
        again_.cancel();
    }

private:
    // Peeks at what has come: once the ClientHello's first record is whole
    // (or what came is no TLS at all), the TLS state is made for it. A
    // hello that comes in pieces is looked at again after a while, less
    // often the longer it takes.
    void look()
    {
        socket_.async_receive(net::buffer(record_), tcp::socket::message_peek,
                              [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                  if (ec || n == 0) {
                                      self->timer_.cancel();
                                      return;
                                  }
                                  if (self->record_[0] == kHandshakeRecord && !self->whole_record(n)) {
                                      return self->look_later();
                                  }
                                  self->hand_over();
                              });
    }

    bool whole_record(std::size_t seen)
    {
        if (seen < record_.size()) return false;
        const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(record_[3])) << 8 |
                                   static_cast<unsigned char>(record_[4]);
        int queued = 0;
        if (ioctl(socket_.native_handle(), FIONREAD, &queued) != 0) return true;
        return static_cast<std::size_t>(queued) >= record_.size() + length;
    }

    void look_later()
    {
        again_.expires_after(pause_);
        pause_ = std::min(pause_ * 2, kLongestLook);
        again_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec && self->socket_.is_open()) self->look();
        });
    }

    static constexpr char kHandshakeRecord = 0x16;
    static constexpr auto kLongestLook = std::chrono::milliseconds(400);

    // The hello is whole: the handshake begins once there is a place for it.
    void hand_over()
    {
        if (take_place()) return go();
        turn_asked_ = Clock::now();
        places_.wait([weak = weak_from_this()] {
            const auto self = weak.lock();
            if (!self || self->going_ || !self->socket_.is_open() || self->shared_.stopping) return false;
            if (!self->take_place()) return false;
            self->again_.cancel();
            // Not from within the handshake (or the connection) that ended.
            net::post(self->socket_.get_executor(), [self] { self->go(); });
            return true;
        });
        wait_place();
    }

    // A place may be had from a handshake that has been slow for long enough.
    void wait_place()
    {
        again_.expires_after(kSlowHandshake);
        again_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->going_ || !self->socket_.is_open()) return;
            if (self->take_place()) return self->go();
            if (Clock::now() - self->turn_asked_ >= kLongestTurn) {
                self->going_ = true;  // without a place: its ticket is none
                return self->go();
            }
            self->wait_place();
        });
    }

    bool take_place()
    {
        const auto t = places_.take();
        if (!t) return false;
        going_ = true;
        place_ = *t;
        return true;
    }

    // With its place taken. The deadline that ran from the connection's start ends here, so that
    // one still waiting for a place when it passes is closed as well.
    void go()
    {
        timer_.cancel();
        if (!socket_.is_open()) return places_.give_back(place_);
        registry_.leave(*this);
        handed_over_ = true;
        const auto session = std::make_shared<Session<TlsStream>>(shared_, registry_, peer_, per_address_,
                                                                  std::move(socket_), tls_.native_handle());
        session->hold_place(places_, place_);
        session->start();
    }

    Shared& shared_;
    Registry& registry_;
    const std::string peer_;
    const bool per_address_;
    tcp::socket socket_;
    net::steady_timer timer_;
    net::ssl::context& tls_;
    net::steady_timer again_{socket_.get_executor()};
    std::chrono::milliseconds pause_{5};
    std::array<char, 5> record_{};  // a TLS record's header
    HandshakePlaces& places_;
    HandshakePlaces::Ticket place_;
    bool going_ = false;  // has a place for its handshake, or has waited too long for one
    Clock::time_point turn_asked_{};  // since when it waits for a place
    bool handed_over_ = false;
};

}  // namespace

class HttpServer::Impl {
public:
    Impl(RequestHandler& handler, const HttpLimits& limits, std::size_t threads, std::size_t workers,
         const TlsFiles* tls, const std::vector<std::string>& unlimited_peers)
        : workers_(workers),
          readers_(kReadWorkers),
          shared_{handler, limits, Admission(limits, unlimited_peers), workers_, readers_}
    {
        for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
            loops_.push_back(std::make_unique<Loop>());
        }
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
        trim_.emplace(loops_.front()->context);
    }

    ~Impl()
    {
        // Jobs still on the workers hold sessions of the loops.
        workers_.join();
        readers_.join();
        wait_handed_off();
        trim_.reset();
        for (auto& loop : loops_) {
            loop->pause.reset();
            loop->acceptor.reset();
        }
    }

    int listen(const std::string& host, int port)
    {
        beast::error_code ec;
        const std::string name = host == "localhost" ? "127.0.0.1" : host;
        const auto address = net::ip::make_address(name, ec);
        if (ec) return -1;
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        tcp::acceptor& first = loops_.front()->acceptor.emplace(loops_.front()->context);
        first.open(endpoint.protocol(), ec);
        if (!ec) first.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) first.bind(endpoint, ec);
        if (!ec) first.listen(4096, ec);
        if (ec) return -1;
        return first.local_endpoint().port();
    }

    void run()
    {
        for (auto& loop : loops_) loop->pause.emplace(loop->context);
        accept();
        schedule_trim();
        std::vector<std::thread> threads;
        for (std::size_t i = 1; i < loops_.size(); ++i) {
            threads.emplace_back([this, i] { run_loop(loops_[i]->context); });
        }
        run_loop(loops_.front()->context);
        for (std::thread& t : threads) t.join();
        // The uploads already on the workers, or handed off, are committed
        // before we end.
        workers_.join();
        readers_.join();
        wait_handed_off();
    }

    // Every reply still to come lands on a loop that still exists.
    void wait_handed_off()
    {
        while (shared_.handed_off > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Takes no new connections, gives the requests being answered up to the
    // write deadline to finish, then ends the loops and every connection.
    void stop()
    {
        shared_.stopping = true;
        for (auto& loop : loops_) {
            net::post(loop->context, [&loop = *loop] {
                beast::error_code ignored;
                if (loop.acceptor) loop.acceptor->close(ignored);
            });
        }
        const auto until = Clock::now() + shared_.limits.io_timeout;
        while (shared_.in_flight > 0 && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (auto& loop : loops_) loop->context.stop();
    }

    std::string status()
    {
        long phases[kListedPhases] = {};
        for (auto& loop : loops_) {
            for (Phase p : {Phase::Idle, Phase::Header, Phase::Handshake}) {
                phases[static_cast<std::size_t>(p)] += loop->registry.count(p);
            }
        }
        const std::size_t held = shared_.admission.total();
        const long listed = phases[0] + phases[1] + phases[2];
        char line[320];
        std::snprintf(line, sizeof line,
                      "connections: %zu held (%ld idle, %ld sending a request, %ld in a TLS handshake, %ld being "
                      "answered); since start %ld accepted, %ld evicted, %ld refused (%ld full, %ld per address)",
                      held, phases[0], phases[1], phases[2], std::max(0L, static_cast<long>(held) - listed),
                      shared_.accepted.load(), shared_.evicted.load(),
                      shared_.refused_full.load() + shared_.refused_address.load(), shared_.refused_full.load(),
                      shared_.refused_address.load());
        return line;
    }

private:
    // An event loop with its own connections and its own share of the accepts.
    // The registry outlives the loop, whose sessions leave it as they die.
    struct Loop {
        Registry registry;
        HandshakePlaces places;
        net::io_context context{1};
        std::optional<tcp::acceptor> acceptor;
        std::optional<net::steady_timer> pause;
    };

    static void run_loop(net::io_context& loop)
    {
        const auto guard = net::make_work_guard(loop);
        loop.run();
    }

    // The first loop accepts; each connection goes to the next loop in turn,
    // which admits it and holds it from then on.
    void accept()
    {
        Loop& first = *loops_.front();
        Loop& loop = *loops_[next_loop_++ % loops_.size()];
        first.acceptor->async_accept(loop.context, [this, &first, &loop](beast::error_code ec, PlainSocket socket) {
            if (ec == net::error::operation_aborted || shared_.stopping) return;
            if (ec) {
                // Out of descriptors or another passing failure: wait a little
                // rather than spin on it.
                first.pause->expires_after(kAcceptPause);
                first.pause->async_wait([this](beast::error_code) { accept(); });
                return;
            }
            if (&loop == &first) {
                admit(loop, std::move(socket));
            } else {
                net::post(loop.context, [this, &loop, s = std::move(socket)]() mutable { admit(loop, std::move(s)); });
            }
            accept();
        });
    }

    void admit(Loop& loop, PlainSocket socket)
    {
        beast::error_code ec;
        const tcp::endpoint remote = socket.remote_endpoint(ec);
        if (ec) return;
        std::string peer = canonical_peer(remote);
        bool per_address = false;
        auto verdict = shared_.admission.admit(peer, per_address, false);
        if (verdict == Admission::Verdict::Full) {
            shared_.last_full.store(Shared::now_ns(), std::memory_order_relaxed);
            // The house is full: the connection that costs most and gives
            // least makes room for this one, which may be a player's.
            if (Tracked* victim = loop.registry.victim()) {
                victim->evict();
                ++shared_.evicted;
                verdict = shared_.admission.admit(peer, per_address, true);
            } else if (Loop* other = loop_with_victims()) {
                net::post(other->context, [this, other] {
                    if (Tracked* far = other->registry.victim()) {
                        far->evict();
                        ++shared_.evicted;
                    }
                });
                verdict = shared_.admission.admit(peer, per_address, true);
            }
        }
        if (verdict != Admission::Verdict::Admitted) {
            ++(verdict == Admission::Verdict::Full ? shared_.refused_full : shared_.refused_address);
            if (!ssl_) ::send(socket.native_handle(), kBusy, sizeof kBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            return;
        }
        ++shared_.accepted;
        socket.set_option(tcp::no_delay(true), ec);
        if (ssl_) {
            std::make_shared<Greeter>(shared_, loop.registry, loop.places, std::move(peer), per_address,
                                      tcp::socket(std::move(socket)), *ssl_)
                ->start();
        } else {
            std::make_shared<Session<PlainStream>>(shared_, loop.registry, std::move(peer), per_address,
                                                   std::move(socket))
                ->start();
        }
    }

    // Another loop holding connections that may be closed, if any.
    Loop* loop_with_victims()
    {
        for (auto& loop : loops_) {
            if (loop->registry.count(Phase::Idle) + loop->registry.count(Phase::Header) +
                    loop->registry.count(Phase::Handshake) >
                0) {
                return loop.get();
            }
        }
        return nullptr;
    }

    // After a burst of connections, the memory they held goes back to the
    // system rather than staying with the allocator.
    void schedule_trim()
    {
        trim_->expires_after(std::chrono::seconds(1));
        trim_->async_wait([this](beast::error_code ec) {
            if (ec || shared_.stopping) return;
            const auto [peak, now] = shared_.admission.take_peak();
            if (peak > now + kTrimAfter) net::post(readers_, [] { malloc_trim(0); });
            schedule_trim();
        });
    }
    static constexpr std::size_t kTrimAfter = 64;

    // Sessions left in the loops die with them and still reach the
    // admission count and the TLS context, so those outlive the loops.
    net::thread_pool workers_;
    net::thread_pool readers_;
    Shared shared_;
    std::optional<net::ssl::context> ssl_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::optional<net::steady_timer> trim_;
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

std::string HttpServer::status()
{
    return impl_->status();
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
