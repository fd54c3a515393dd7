// A server's TLS connection that holds little: OpenSSL reads and writes the
// non-blocking socket itself, and the event loop only tells it when the
// socket is ready again. There are no buffers of the stream's own, and
// OpenSSL gives its record buffers back whenever the connection is idle, so
// that a kept-alive connection between requests holds only its TLS state.
// The TLS state is freed as soon as the connection is closed or its close is
// said. Deadlines work as Beast's tcp_stream's do: one set applies to the
// operations waiting on the socket from then on, and one that passes closes
// the connection and ends them with beast::error::timeout.
#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>

namespace jetfall::scores {

class TlsStream {
public:
    using Clock = std::chrono::steady_clock;
    using executor_type = boost::asio::ip::tcp::socket::executor_type;

    // The socket has been accepted; `ctx` (shared by every connection, not
    // copied) must outlive the stream.
    TlsStream(boost::asio::ip::tcp::socket socket, SSL_CTX* ctx);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    executor_type get_executor() { return state_->socket.get_executor(); }
    boost::asio::ip::tcp::socket& socket() { return state_->socket; }

    void expires_after(Clock::duration d) { expires_at(Clock::now() + d); }
    void expires_at(Clock::time_point when);
    void expires_never() { expires_at(Clock::time_point::max()); }

    // Ends the connection at once: the socket is closed, the TLS state freed
    // and the operations waiting end with operation_aborted.
    void close();

    // The server's side of the handshake. Handler: void(error_code).
    template <class Handler>
    void async_handshake(Handler&& handler)
    {
        start_bare(Kind::Handshake, std::forward<Handler>(handler));
    }

    // Handler: void(error_code, std::size_t). The first non-empty buffer is read into.
    template <class MutableBuffers, class Handler>
    void async_read_some(const MutableBuffers& buffers, Handler&& handler)
    {
        const auto b = first<boost::asio::mutable_buffer>(buffers);
        start(Kind::Read, b.data(), b.size(), std::forward<Handler>(handler));
    }

    // Handler: void(error_code, std::size_t). At most one TLS record of the
    // first non-empty buffer goes out.
    template <class ConstBuffers, class Handler>
    void async_write_some(const ConstBuffers& buffers, Handler&& handler)
    {
        const auto b = first<boost::asio::const_buffer>(buffers);
        start(Kind::Write, const_cast<void*>(b.data()), b.size(), std::forward<Handler>(handler));
    }

    // Says the close (close_notify) without waiting for the client's, then
    // frees the TLS state whatever came of it: what follows on the socket is
    // read with async_read_raw. Handler: void(error_code).
    template <class Handler>
    void async_shutdown(Handler&& handler)
    {
        start_bare(Kind::Shutdown, std::forward<Handler>(handler));
    }

    // The socket's bytes as they come, once TLS is over (under the deadline).
    template <class MutableBuffers, class Handler>
    void async_read_raw(const MutableBuffers& buffers, Handler&& handler)
    {
        const auto b = first<boost::asio::mutable_buffer>(buffers);
        start(Kind::Raw, b.data(), b.size(), std::forward<Handler>(handler));
    }

private:
    enum class Kind { Handshake, Read, Write, Shutdown, Raw };

    // An operation with no buffer, whose handler takes the error alone.
    template <class Handler>
    void start_bare(Kind kind, Handler&& handler)
    {
        start(kind, nullptr, 0, [h = std::forward<Handler>(handler)](boost::beast::error_code ec, std::size_t) mutable {
            h(ec);
        });
    }

    // What the deadline's timer shares with the stream, so that a timer that
    // fires as the connection ends finds it still there.
    struct State {
        State(boost::asio::ip::tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
        ~State() { free_tls(); }
        void free_tls()
        {
            if (ssl) SSL_free(ssl);
            ssl = nullptr;
        }
        void end();

        boost::asio::ip::tcp::socket socket;
        boost::asio::steady_timer timer;
        SSL* ssl = nullptr;
        Clock::time_point expiry = Clock::time_point::max();
        int waiting = 0;  // operations waiting on the socket
        bool timed_out = false;
    };

    // One step of OpenSSL's, or of the raw socket: what came of it.
    enum class Outcome { Done, WantRead, WantWrite, Failed };
    struct Step {
        Outcome outcome;
        std::size_t bytes;
        boost::beast::error_code ec;
    };
    static Step step(State& s, Kind kind, void* data, std::size_t size);
    static boost::beast::error_code ssl_error(int result, int code);

    template <class Buffer, class Buffers>
    static Buffer first(const Buffers& buffers)
    {
        for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
             ++it) {
            if (it->size() > 0) return Buffer(*it);
        }
        return Buffer();
    }

    template <class Handler>
    class Op {
    public:
        using executor_type = boost::asio::associated_executor_t<Handler, TlsStream::executor_type>;

        Op(State& s, Kind kind, void* data, std::size_t size, Handler&& h)
            : state_(&s), kind_(kind), data_(data), size_(size), handler_(std::move(h))
        {
        }

        executor_type get_executor() const
        {
            return boost::asio::get_associated_executor(handler_, state_->socket.get_executor());
        }

        // The first try, from the initiating call: an answer known at once
        // is posted rather than given from within it.
        void begin() { run(true); }

        // The socket is ready (or the wait ended).
        void operator()(boost::beast::error_code ec)
        {
            --state_->waiting;
            if (state_->timed_out) ec = boost::beast::error::timeout;
            if (ec) return complete(false, ec, 0);
            run(false);
        }

    private:
        void run(bool first)
        {
            if (size_ == 0 && (kind_ == Kind::Read || kind_ == Kind::Write || kind_ == Kind::Raw)) {
                return complete(first, {}, 0);
            }
            if (!state_->socket.is_open() || (kind_ != Kind::Raw && !state_->ssl)) {
                return complete(first,
                                state_->timed_out ? boost::beast::error_code(boost::beast::error::timeout)
                                                  : boost::beast::error_code(boost::asio::error::operation_aborted),
                                0);
            }
            const Step s = step(*state_, kind_, data_, size_);
            if (s.outcome == Outcome::Done || s.outcome == Outcome::Failed) {
                if (kind_ == Kind::Shutdown) state_->free_tls();
                return complete(first, s.ec, s.bytes);
            }
            if (state_->expiry <= Clock::now()) {
                state_->timed_out = true;
                state_->end();
                return complete(first, boost::beast::error::timeout, 0);
            }
            // OpenSSL keeps a record buffer of 17 KB each way once it has
            // used one, through the handshake too: none is kept while the
            // client is waited for, unless part of a record is in it.
            if (state_->ssl) SSL_free_buffers(state_->ssl);
            ++state_->waiting;
            State& st = *state_;
            st.socket.async_wait(s.outcome == Outcome::WantRead ? boost::asio::ip::tcp::socket::wait_read
                                                                : boost::asio::ip::tcp::socket::wait_write,
                                 std::move(*this));
        }

        void complete(bool first, boost::beast::error_code ec, std::size_t n)
        {
            if (first) {
                const auto ex = get_executor();
                boost::asio::post(ex, boost::beast::bind_handler(std::move(handler_), ec, n));
            } else {
                handler_(ec, n);
            }
        }

        State* state_;
        Kind kind_;
        void* data_;
        std::size_t size_;
        Handler handler_;
    };

    template <class Handler>
    void start(Kind kind, void* data, std::size_t size, Handler&& handler)
    {
        using H = std::decay_t<Handler>;
        Op<H>(*state_, kind, data, size, H(std::forward<Handler>(handler))).begin();
    }

    std::shared_ptr<State> state_;
};

}  // namespace jetfall::scores
