#include "tls_stream.hpp"

#include <sys/socket.h>

namespace jetfall::scores {

namespace net = boost::asio;
using beast_error = boost::beast::error_code;

TlsStream::TlsStream(net::ip::tcp::socket socket, SSL_CTX* ctx) : state_(std::make_shared<State>(std::move(socket)))
{
    beast_error ignored;
    state_->socket.non_blocking(true, ignored);
    SSL* ssl = SSL_new(ctx);
    if (ssl && SSL_set_fd(ssl, static_cast<int>(state_->socket.native_handle())) != 1) {
        SSL_free(ssl);
        ssl = nullptr;
    }
    if (ssl) {
        SSL_set_accept_state(ssl);
        // A record goes out as soon as it is written (no waiting for the
        // whole of a large answer), from wherever the caller's bytes are now;
        // the record buffers go back when the connection is idle.
        SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                              SSL_MODE_RELEASE_BUFFERS);
    }
    state_->ssl = ssl;
}

TlsStream::~TlsStream()
{
    // The deadline's timer may hold the state a while yet: not the socket.
    state_->end();
}

void TlsStream::State::end()
{
    beast_error ignored;
    socket.close(ignored);
    timer.cancel();
    free_tls();
}

void TlsStream::close()
{
    state_->end();
}

void TlsStream::expires_at(Clock::time_point when)
{
    State& s = *state_;
    s.expiry = when;
    if (when == Clock::time_point::max()) {
        s.timer.cancel();
        return;
    }
    s.timer.expires_at(when);
    s.timer.async_wait([state = state_](beast_error ec) {
        // A deadline that passes while nothing waits ends the next wait instead.
        if (ec || state->expiry > Clock::now() || state->waiting == 0) return;
        state->timed_out = true;
        state->end();
    });
}

TlsStream::Step TlsStream::step(State& s, Kind kind, void* data, std::size_t size)
{
    if (kind == Kind::Raw) {
        for (;;) {
            const ssize_t n = ::recv(s.socket.native_handle(), data, size, 0);
            if (n > 0) return {Outcome::Done, static_cast<std::size_t>(n), {}};
            if (n == 0) return {Outcome::Failed, 0, net::error::eof};
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return {Outcome::WantRead, 0, {}};
            return {Outcome::Failed, 0, beast_error(errno, boost::system::system_category())};
        }
    }
    ERR_clear_error();
    std::size_t n = 0;
    int result = 0;
    switch (kind) {
        case Kind::Handshake:
            result = SSL_do_handshake(s.ssl);
            if (result == 1) return {Outcome::Done, 0, {}};
            break;
        case Kind::Read:
            result = SSL_read_ex(s.ssl, data, size, &n);
            if (result == 1) return {Outcome::Done, n, {}};
            break;
        case Kind::Write:
            result = SSL_write_ex(s.ssl, data, size, &n);
            if (result == 1) return {Outcome::Done, n, {}};
            break;
        case Kind::Shutdown:
            // 0: our close_notify is out, the client's not yet come, which
            // is not waited for.
            result = SSL_shutdown(s.ssl);
            if (result >= 0) return {Outcome::Done, 0, {}};
            break;
        case Kind::Raw:
            break;
    }
    const int code = SSL_get_error(s.ssl, result);
    if (code == SSL_ERROR_WANT_READ) return {Outcome::WantRead, 0, {}};
    if (code == SSL_ERROR_WANT_WRITE) return {Outcome::WantWrite, 0, {}};
    return {Outcome::Failed, 0, ssl_error(result, code)};
}

// The errors as Asio's own TLS stream gives them.
boost::beast::error_code TlsStream::ssl_error(int result, int code)
{
    const int saved_errno = errno;
    beast_error ec;
    if (code == SSL_ERROR_ZERO_RETURN) {
        ec = net::error::eof;
    } else if (code == SSL_ERROR_SYSCALL || code == SSL_ERROR_SSL) {
        const unsigned long e = ERR_get_error();
        if (e != 0 && ERR_GET_REASON(e) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
            ec = net::ssl::error::stream_truncated;
        } else if (e != 0) {
            ec = beast_error(static_cast<int>(e), net::error::get_ssl_category());
        } else if (code == SSL_ERROR_SYSCALL && result != 0 && saved_errno != 0) {
            ec = beast_error(saved_errno, boost::system::system_category());
        } else {
            ec = net::ssl::error::stream_truncated;
        }
    } else {
        ec = net::error::fault;
    }
    ERR_clear_error();
    return ec;
}

}  // namespace jetfall::scores
