#include "platform/storage/ini_store.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t') return false;
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A quoted value with \" \\ \n \r \t escapes; nullopt when the quote is never closed.
std::optional<std::string> unquote(std::string_view v)
{
    std::string out;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '"') return trim(v.substr(i + 1)).empty() ? std::optional(out) : std::nullopt;
        if (c == '\\' && i + 1 < v.size()) {
            const char n = v[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::string quote(std::string_view v)
{
    std::string out = "\"";
    for (char c : v) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::optional<double> toReal(std::string_view v)
{
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::string fromReal(double d)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

IniStore::IniStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

IniStore::Sections IniStore::parse(std::string_view text)
{
    Sections sections;
    std::string current;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#' || !validUtf8(line)) continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) {
                inSection = false;
                continue;
            }
            current = std::string(trim(line.substr(1, close - 1)));
            inSection = true;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        if (key.empty()) continue;
        if (!value.empty() && value.front() == '"') {
            std::optional<std::string> unquoted = unquote(value);
            if (!unquoted) continue;
            sections[current][std::string(key)] = "\"" + *unquoted;
        } else {
            sections[current][std::string(key)] = std::string(value);
        }
    }
    return sections;
}

std::string IniStore::serialize(const Sections& sections)
{
    std::string out;
    for (const auto& [name, keys] : sections) {
        out += "[" + name + "]\n";
        for (const auto& [key, value] : keys) {
            out += key + "=";
            out += !value.empty() && value.front() == '"' ? quote(std::string_view(value).substr(1)) : value;
            out += "\n";
        }
    }
    return out;
}

IniStore::File& IniStore::load(std::string_view name)
{
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    File file;
    std::error_code ec;
    const std::filesystem::path path = folder_ / std::string(name);
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size <= kMaxFileSize) {
        std::ifstream in(path, std::ios::binary);
        std::string text(size, '\0');
        if (in.read(text.data(), static_cast<std::streamsize>(size)) || in.gcount() > 0) {
            text.resize(static_cast<std::size_t>(in.gcount()));
            file.sections = parse(text);
        }
    }
    return files_.emplace(std::string(name), std::move(file)).first->second;
}

void IniStore::open(std::string_view file)
{
    if (auto it = files_.find(file); it != files_.end()) files_.erase(it);
    load(file);
}

void IniStore::close(std::string_view file)
{
    auto it = files_.find(file);
    if (it == files_.end()) return;
    const bool written = it->second.dirty;
    if (written) lastWriteFailed_ = !commit(file, it->second);
    files_.erase(it);
    if (written && !lastWriteFailed_ && committed_) committed_();
}

const std::string* IniStore::find(std::string_view file, std::string_view section, std::string_view key)
{
    File& f = load(file);
    auto s = f.sections.find(section);
    if (s == f.sections.end()) return nullptr;
    auto k = s->second.find(std::string(key));
    return k == s->second.end() ? nullptr : &k->second;
}

double IniStore::readReal(std::string_view file, std::string_view section, std::string_view key, double fallback)
{
    const std::string* v = find(file, section, key);
    if (!v) return fallback;
    std::string_view text = *v;
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    return toReal(trim(text)).value_or(fallback);
}

std::string IniStore::readText(std::string_view file, std::string_view section, std::string_view key,
                               std::string_view fallback)
{
    const std::string* v = find(file, section, key);
    if (!v) return std::string(fallback);
    return !v->empty() && v->front() == '"' ? v->substr(1) : *v;
}

void IniStore::writeReal(std::string_view file, std::string_view section, std::string_view key, double value)
{
    File& f = load(file);
    f.sections[std::string(section)][std::string(key)] = fromReal(std::isfinite(value) ? value : 0);
    f.dirty = true;
}

void IniStore::writeText(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value)
{
    File& f = load(file);
    f.sections[std::string(section)][std::string(key)] = "\"" + std::string(value);
    f.dirty = true;
}

bool IniStore::commit(std::string_view name, const File& file)
{
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path target = folder_ / std::string(name);
    const std::filesystem::path temp = folder_ / ("." + std::string(name) + ".tmp");
    const std::string text = serialize(file.sections);

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk once the folder is flushed.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace rt
