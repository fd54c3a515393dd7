/*
 * Holds INI files in memory as sections of key and value strings and puts changed ones back into
 * one folder. Reads and writes go through load(), which parses a file on first use and caches it;
 * a write alters only that cached copy and notes the key as written. Nothing reaches the disk
 * until close(), which has commit() write a temporary, rename it over the target, and then drops
 * the copy. In memory a text value carries one leading quote mark, a rule that parse(),
 * entryLine() and the getters share. Calling open() or openEmpty() on a cached file discards
 * changes not yet closed.
 */
#include "platform/storage/ini_store.hpp"

#include "platform/text/utf8.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rt {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line is read only when it is UTF-8 without control characters other than tabs.
bool readableLine(std::string_view s)
{
    // The cast matters where char is signed: bytes of 0x80 and up would be negative there and
    // every non-ASCII line would be refused.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
    return validUtf8(s);
}

// A carriage return is cut only at the end, so files with CRLF line ends read like those with LF.
// The result is a view into the argument and lives no longer than it.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted value with \" \\ \n \r \t \xHH escapes; nullopt when the quote is never closed.
std::optional<std::string> unquote(std::string_view v)
{
    std::string out;
    // Starts at 1 because v[0] is the opening quote, which the caller has checked.
    for (std::size_t i = 1; i < v.size(); ++i) {
        const char c = v[i];
        // Only blanks may follow the closing quote: "a" and then b is refused as a whole, not read
        // as a.
        if (c == '"') return trim(v.substr(i + 1)).empty() ? std::optional(out) : std::nullopt;
        if (c == '\\' && i + 1 < v.size()) {
            const char n = v[++i];
            // \x41 gives 4 * 16 + 1 = 65, the letter A. Without two hex digits after it, the x
            // falls to the branch below and stands for itself.
            if (n == 'x' && i + 2 < v.size() && hexDigit(v[i + 1]) >= 0 && hexDigit(v[i + 2]) >= 0) {
                out += static_cast<char>(hexDigit(v[i + 1]) * 16 + hexDigit(v[i + 2]));
                i += 2;
            } else {
                out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
            }
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// The reverse of unquote(). Control characters have to be escaped, since a raw newline would split
// the entry and readableLine() would refuse a line holding most of the others.
std::string quote(std::string_view v)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : v) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // A byte 0x1b is written as \x1b, one digit for each half. Bytes of 0x80 and up are
            // copied as they are, so UTF-8 text stays readable in the file.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\x";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// from_chars takes no leading plus, so it is removed first. The whole text must be a number: 12abc
// gives nullopt, and so do inf, nan and values out of range.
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

// One line of the file, newline included. fit() measures entries with this too, so its sizes agree
// with what serialize() writes.
std::string entryLine(std::string_view key, std::string_view value)
{
    std::string line(key);
    line += '=';
    line += !value.empty() && value.front() == '"' ? quote(value.substr(1)) : std::string(value);
    line += '\n';
    return line;
}

std::string reasonOf(int err) { return std::strerror(err); }

// The process id in a temporary's name ".NAME.PID-N.tmp", or 0 when there is none.
pid_t temporaryOwner(std::string_view middle)
{
    // For 123-4 the owner is 123. Both sides of the first dash must be numbers to their last
    // character, so 123-4-5 or 12a-4 has no owner.
    const std::size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return 0;
    long pid = 0;
    unsigned long n = 0;
    auto [p1, e1] = std::from_chars(middle.data(), middle.data() + dash, pid);
    auto [p2, e2] = std::from_chars(middle.data() + dash + 1, middle.data() + middle.size(), n);
    if (e1 != std::errc() || p1 != middle.data() + dash || e2 != std::errc() || p2 != middle.data() + middle.size())
        return 0;
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

IniStore::IniStore(std::filesystem::path folder) : folder_(std::move(folder)), report_(&std::cerr) {}

IniStore::Sections IniStore::parse(std::string_view text)
{
    // Left in place, the mark would hide the bracket of a header on the first line, and the keys
    // under it would be skipped.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    Sections sections;
    std::string current;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Lines that cannot be used are skipped, never an error. Neither they nor comments are
        // kept, so the next save of the file leaves them out.
        if (line.empty() || line.front() == ';' || line.front() == '#' || !readableLine(line)) continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) {
                // The keys after a broken header must not land in the section before it, so they
                // are ignored until the next good header.
                inSection = false;
                continue;
            }
            current = std::string(trim(line.substr(1, close - 1)));
            inSection = true;
            continue;
        }
        // The first equals sign splits the line: a=b=c is key a with value b=c.
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        if (key.empty()) continue;
        if (!value.empty() && value.front() == '"') {
            std::optional<std::string> unquoted = unquote(value);
            // The line was valid UTF-8, but an escape such as \xff can still produce bytes that
            // are not.
            if (!unquoted || !validUtf8(*unquoted)) continue;
            // The mark in front tells text from a bare value. The two cannot be confused, because
            // a bare value never begins with a quote here. A repeated key takes its last value.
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
        if (keys.empty()) continue;
        out += "[" + name + "]\n";
        for (const auto& [key, value] : keys) out += entryLine(key, value);
    }
    return out;
}

void IniStore::putReal(Sections& sections, std::string_view section, std::string_view key, double value)
{
    // An infinity or NaN is stored as 0, since toReal() would refuse it when read back.
    sections[std::string(section)][std::string(key)] = fromReal(std::isfinite(value) ? value : 0);
}

void IniStore::putText(Sections& sections, std::string_view section, std::string_view key, std::string_view value)
{
    // Mended first, because parse() drops a quoted value that is not valid UTF-8.
    sections[std::string(section)][std::string(key)] = "\"" + mendUtf8(value);
}

std::optional<double> IniStore::getReal(const Sections& sections, std::string_view section, std::string_view key)
{
    auto s = sections.find(section);
    if (s == sections.end()) return std::nullopt;
    auto k = s->second.find(std::string(key));
    if (k == s->second.end()) return std::nullopt;
    std::string_view text = k->second;
    // A number kept in quotes counts too: "12" in the file reads as 12.
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    return toReal(trim(text));
}

std::optional<std::string> IniStore::getText(const Sections& sections, std::string_view section,
                                             std::string_view key)
{
    auto s = sections.find(section);
    if (s == sections.end()) return std::nullopt;
    auto k = s->second.find(std::string(key));
    if (k == s->second.end()) return std::nullopt;
    const std::string& v = k->second;
    return !v.empty() && v.front() == '"' ? v.substr(1) : v;
}

// Makes the text fit kMaxFileSize by dropping entries that were only carried over from the file,
// largest first, and never one in written. Gives nullopt when that is not enough. The sections are
// a copy, so the caller's stay whole.
std::optional<std::string> IniStore::fit(Sections sections, const Keys& written)
{
    std::string text = serialize(sections);
    if (text.size() <= kMaxFileSize) return text;
    // Names are copied, not referenced, because the entries they come from are erased below.
    struct Carried {
        std::size_t size;
        std::string section, key;
    };
    std::vector<Carried> carried;
    for (const auto& [name, keys] : sections)
        for (const auto& [key, value] : keys)
            if (!written.count(std::pair(name, key))) carried.push_back({entryLine(key, value).size(), name, key});
    std::stable_sort(carried.begin(), carried.end(), [](const Carried& a, const Carried& b) { return a.size > b.size; });
    std::size_t size = text.size();
    for (const Carried& c : carried) {
        if (size <= kMaxFileSize) break;
        auto s = sections.find(c.section);
        s->second.erase(c.key);
        size -= c.size;
        // serialize() writes no header for an empty section, so its bytes leave the count as well:
        // 5 for a section named ab.
        if (s->second.empty()) {
            size -= c.section.size() + 3;  // "[" name "]\n"
            sections.erase(s);
        }
    }
    if (size > kMaxFileSize) return std::nullopt;
    return serialize(sections);
}

// A file that is absent, unreadable or larger than kMaxFileSize becomes an empty one, and that is
// cached too. The reference is good until open() or close() drops the entry.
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
            // The file may have shrunk since it was measured, so only the bytes really read are
            // parsed.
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

// Starts without looking at the disk. If something is then written, close() replaces the old file
// with just the new keys; if nothing is, the old file stays.
void IniStore::openEmpty(std::string_view file)
{
    files_.insert_or_assign(std::string(file), File{});
}

// A file that was only read is dropped without touching the disk. The copy goes even when the save
// fails, and its changes with it.
void IniStore::close(std::string_view file)
{
    auto it = files_.find(file);
    if (it == files_.end()) return;
    const bool written = !it->second.written.empty();
    if (written) {
        const std::string reason = commit(file, it->second);
        lastWriteFailed_ = !reason.empty();
        if (reason.empty()) {
            // A file is in failing_ from its first failed save to its next good one, so a run of
            // failures is reported once.
            failing_.erase(std::string(file));
        } else if (failing_.insert(std::string(file)).second && report_) {
            *report_ << "save failed: " << (folder_ / std::string(file)).string() << ": " << reason << std::endl;
        }
    }
    files_.erase(it);
    // Called after the copy is dropped, so a callback that reads this file gets the saved one.
    if (written && !lastWriteFailed_ && committed_) committed_();
}

double IniStore::readReal(std::string_view file, std::string_view section, std::string_view key, double fallback)
{
    // The fallback also stands in for a value that is not a number.
    return lookupReal(file, section, key).value_or(fallback);
}

std::string IniStore::readText(std::string_view file, std::string_view section, std::string_view key,
                               std::string_view fallback)
{
    auto v = lookupText(file, section, key);
    return v ? std::move(*v) : std::string(fallback);
}

std::optional<double> IniStore::lookupReal(std::string_view file, std::string_view section, std::string_view key)
{
    return getReal(load(file).sections, section, key);
}

std::optional<std::string> IniStore::lookupText(std::string_view file, std::string_view section,
                                                std::string_view key)
{
    return getText(load(file).sections, section, key);
}

void IniStore::writeReal(std::string_view file, std::string_view section, std::string_view key, double value)
{
    File& f = load(file);
    putReal(f.sections, section, key, value);
    // Marks the file for saving at close() and shields the key from being dropped by fit().
    f.written.emplace(std::string(section), std::string(key));
}

void IniStore::writeText(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value)
{
    File& f = load(file);
    putText(f.sections, section, key, value);
    f.written.emplace(std::string(section), std::string(key));
}

void IniStore::removeStaleTemporaries(std::string_view name)
{
    // ".NAME.tmp" is what older builds used; ".NAME.PID-N.tmp" belongs to a game that
    // may still be saving, unless that process is gone (or is this one, between saves).
    const std::string legacy = "." + std::string(name) + ".tmp";
    const std::string prefix = "." + std::string(name) + ".";
    std::error_code ec;
    // Collected first and removed afterwards, so the folder does not change while it is being
    // listed.
    std::vector<std::filesystem::path> stale;
    for (auto it = std::filesystem::directory_iterator(folder_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry != legacy) {
            // The 4 is the length of .tmp; something must remain between prefix and ending for the
            // owner to be read from.
            if (entry.size() <= prefix.size() + 4 || !entry.starts_with(prefix) || !entry.ends_with(".tmp")) continue;
            const pid_t owner = temporaryOwner(std::string_view(entry).substr(prefix.size(), entry.size() - prefix.size() - 4));
            if (owner == 0) continue;
            // Signal 0 sends nothing and only asks whether the process exists. Just ESRCH means it
            // is gone; a refusal for lack of permission means it is alive, and its file stays.
            if (owner != ::getpid() && !(::kill(owner, 0) != 0 && errno == ESRCH)) continue;
        }
        stale.push_back(it->path());
    }
    for (const auto& path : stale) std::filesystem::remove(path, ec);
}

// Returns an empty string on success, otherwise the reason. The target is replaced only by the
// rename, so a failure before it leaves the previous save as it was.
std::string IniStore::commit(std::string_view name, const File& file)
{
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return "cannot make the folder " + folder_.string() + ": " + ec.message();
    const std::optional<std::string> text = fit(file.sections, file.written);
    if (!text) return "the file would be larger than " + std::to_string(kMaxFileSize) + " bytes";
    // Has to come before the temporary is made: files with this process's own id count as stale.
    removeStaleTemporaries(name);

    const std::filesystem::path target = folder_ / std::string(name);
    static unsigned long counter = 0;
    std::filesystem::path temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temp = folder_ / ("." + std::string(name) + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
                          ".tmp");
        // O_EXCL refuses a name already in use, and the next number is tried then. Any other error
        // ends the attempts.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return reasonOf(errno);
    std::size_t done = 0;
    while (done < text->size()) {
        // write() may take fewer bytes than offered, so the loop goes on from where it stopped; an
        // interrupted call is repeated.
        const ssize_t n = ::write(fd, text->data() + done, text->size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved at once, as close() and unlink() may overwrite errno.
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return reasonOf(err);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return reasonOf(err);
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return reasonOf(err);
    }
    // The rename itself reaches the disk once the folder is flushed.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened or flushed does not turn
    // the save into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace rt
