/*
 * Appends JSON text piece by piece to one string, with calls that chain. Values put a pending
 * comma before themselves and leave one pending behind them, while a key or an opening bracket
 * clears it. Nothing checks nesting, so callers must pair open with close and follow each key with
 * a value.
 */
#include "app/json.hpp"

#include "platform/text/utf8.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {

Json& Json::str(std::string_view s)
{
    comma();
    // Texts the game holds may come from anywhere; a JSON line carries only UTF-8.
    std::string mended;
    // The view now points into mended, which therefore has to live until the loop is done.
    if (!rt::validUtf8(s)) s = mended = rt::mendUtf8(s);
    out_ += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            } else {
                out_ += static_cast<char>(c);
            }
        }
    }
    out_ += '"';
    needComma_ = true;
    return *this;
}

Json& Json::num(double v)
{
    comma();
    if (!std::isfinite(v)) {
        // JSON has no way to write infinity or NaN.
        out_ += "null";
    } else if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        // Whole numbers print without an exponent or a fraction, and negative zero prints as 0.
        std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
        out_ += buf;
    } else {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, ec == std::errc() ? end : buf);
    }
    needComma_ = true;
    return *this;
}

Json& Json::key(std::string_view k)
{
    str(k);
    out_ += ':';
    needComma_ = false;
    return *this;
}

Json& Json::open(char c)
{
    comma();
    out_ += c;
    needComma_ = false;
    return *this;
}

Json& Json::close(char c)
{
    out_ += c;
    needComma_ = true;
    return *this;
}

Json& Json::comma()
{
    if (needComma_) out_ += ',';
    needComma_ = false;
    return *this;
}

}  // namespace app
