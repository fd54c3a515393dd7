// Numbers to text and back for doubles, which the C++ library of Debian 12's emscripten
// does not have yet: the same results as the standard functions (shortest round-trip
// text, fixed and scientific with a precision), made with the C library, whose
// locale in the browser is always "C". Every file of the browser build includes it
// first; the desktop's tests hold it against the standard functions.
#pragma once
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace charconv_compat {

namespace detail {

inline std::to_chars_result put(char* first, char* last, const char* text, int length)
{
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

// The fewest significant digits that read back as the same value, as printf's %e.
inline int shortestDigits(double value, char* buf, int size)
{
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(buf, static_cast<std::size_t>(size), "%.*e", p - 1, value);
        if (std::strtod(buf, nullptr) == value) return p;
    }
    return 17;
}

}  // namespace detail

inline std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt, int precision)
{
    char buf[400];
    const char* pattern = fmt == std::chars_format::fixed        ? "%.*f"
                          : fmt == std::chars_format::scientific ? "%.*e"
                          : fmt == std::chars_format::hex        ? "%.*a"
                                                                 : "%.*g";
    const int n = std::snprintf(buf, sizeof buf, pattern, precision < 0 ? 6 : precision, value);
    return detail::put(first, last, buf, n);
}

inline std::to_chars_result toChars(char* first, char* last, double value)
{
    char buf[400];
    if (!std::isfinite(value)) {
        const int n = std::snprintf(buf, sizeof buf, "%g", value);
        return detail::put(first, last, buf, n);
    }
    const int digits = detail::shortestDigits(value, buf, sizeof buf);
    char sci[64];
    const int ns = std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
    const char* e = std::strchr(sci, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    // The plain spelling when it is no longer than the scientific one.
    const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
    const int nf = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    if (nf > 0 && nf <= ns) return detail::put(first, last, buf, nf);
    return detail::put(first, last, sci, ns);
}

inline std::to_chars_result toChars(char* first, char* last, double value, std::chars_format fmt)
{
    if (fmt == std::chars_format::general) return toChars(first, last, value);
    char buf[400];
    const int digits = detail::shortestDigits(value, buf, sizeof buf);
    if (fmt == std::chars_format::scientific) return toChars(first, last, value, fmt, digits - 1);
    if (fmt == std::chars_format::hex) return toChars(first, last, value, fmt, -1);
    const char* e = std::strchr(buf, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    return toChars(first, last, value, fmt, digits - 1 - exponent > 0 ? digits - 1 - exponent : 0);
}

inline std::from_chars_result fromChars(const char* first, const char* last, double& value,
                                        std::chars_format fmt = std::chars_format::general)
{
    // The standard form only: no leading space or plus sign, no "0x" in the general form.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' ||
        (*p != '.' && !(*p >= '0' && *p <= '9') && *p != 'i' && *p != 'I' && *p != 'n' && *p != 'N')) {
        return {first, std::errc::invalid_argument};
    }
    if (fmt != std::chars_format::hex && last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = 0;
        return {p + 1, std::errc()};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (d == HUGE_VAL || d == -HUGE_VAL || d == 0)) return {stop, std::errc::result_out_of_range};
    value = d;
    return {stop, std::errc()};
}

}  // namespace charconv_compat

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
inline to_chars_result to_chars(char* first, char* last, double value)
{
    return charconv_compat::toChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt)
{
    return charconv_compat::toChars(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision)
{
    return charconv_compat::toChars(first, last, value, fmt, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general)
{
    return charconv_compat::fromChars(first, last, value, fmt);
}
}  // namespace std
#endif
