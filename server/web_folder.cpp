/*
 * Answers web requests with files from one folder and lets clients keep what has not changed.
 * serve turns the request path into a folder-relative name, load opens that name and returns a
 * cached or freshly read File, gzipped adds a compressed copy when the type and the client allow
 * it, and serve then picks between a 304 and a body. files_, flights_, cached_bytes_ and the gz
 * and compressing fields of a File are shared between requests and touched under mutex_; reading
 * and compressing run with it released. landed_ wakes the requests waiting for either.
 */
#include "web_folder.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace jetfall::scores {
namespace {

// Files above this are not served; the game's largest, the wasm, is a few MB.
constexpr std::size_t kMaxFile = 256u << 20;
// Kept in memory, raw and gzipped, before files are read anew for each request.
constexpr std::size_t kCacheBytes = 512u << 20;
// 31536000 seconds are 365 days; immutable tells the browser not to ask again even on a reload, so
// this fits only addresses that change with their content.
constexpr const char* kLongLived = "public, max-age=31536000, immutable";

// extension is in lower case and without its dot, because type_of lowers the name's ending before
// it compares. compress is false where the format is already packed and gzip would gain little.
struct Type {
    const char* extension;
    const char* content_type;
    bool compress;
};

constexpr Type kTypes[] = {
    {"html", "text/html; charset=utf-8", true},
    {"js", "text/javascript; charset=utf-8", true},
    {"mjs", "text/javascript; charset=utf-8", true},
    {"wasm", "application/wasm", true},
    {"data", "application/octet-stream", true},
    {"css", "text/css; charset=utf-8", true},
    {"svg", "image/svg+xml", true},
    {"json", "application/json", true},
    {"txt", "text/plain; charset=utf-8", true},
    {"png", "image/png", false},
    {"ico", "image/x-icon", false},
    {"webmanifest", "application/manifest+json", true},
};
constexpr Type kUnknownType{"", "application/octet-stream", false};

const Type& type_of(std::string_view name)
{
    // The last dot decides: "a.tar.gz" is looked up as "gz", finds no entry and goes out as plain
    // bytes. The returned reference points into constants, so callers may keep it.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return kUnknownType;
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const Type& t : kTypes) {
        if (ext == t.extension) return t;
    }
    return kUnknownType;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool all_hex(std::string_view s)
{
    for (char c : s) {
        if (hex_value(c) < 0) return false;
    }
    return true;
}

// "jetfall.3f9a0c12.wasm" or "jetfall.wasm?v=3": a new build has a new
// address, so an old one may be kept for good.
bool versioned(std::string_view name, std::string_view query)
{
    // Only the parts between the first and the last dot are tested. In "jetfall.3f9a0c12.wasm"
    // that is "3f9a0c12", eight hex digits, so it counts; "jetfall.min.js" offers "min" and does
    // not. With a single dot the loop does not run.
    std::string_view rest = name;
    std::size_t first = rest.find('.');
    const std::size_t last = rest.rfind('.');
    while (first != std::string_view::npos && first < last) {
        const std::size_t next = rest.find('.', first + 1);
        const std::string_view part = rest.substr(first + 1, next - first - 1);
        if (part.size() >= 8 && all_hex(part)) return true;
        first = next;
    }
    // Walks the query's parameters: "a=1&v=3" gives "a=1", then "v=3", which matches. Testing the
    // start of each parameter keeps "rev=3" from counting as a version.
    for (std::size_t at = 0; at <= query.size();) {
        const std::size_t amp = std::min(query.find('&', at), query.size());
        if (query.substr(at, amp - at).starts_with("v=")) return true;
        at = amp + 1;
    }
    return false;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Accept-Encoding names gzip (or "*") with a weight above zero.
bool accepts_gzip(std::string_view header)
{
    // An explicit gzip entry outranks the star wherever it stands: "gzip;q=0, *" refuses gzip,
    // while "br, *;q=0.5" accepts it. An empty header leaves all three false, so the answer is
    // sent raw.
    bool gzip = false;
    bool named = false;
    bool star = false;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = trim(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        const std::size_t semi = item.find(';');
        std::string coding(trim(item.substr(0, semi)));
        for (char& c : coding) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        bool allowed = true;
        if (semi != std::string_view::npos) {
            const std::string_view param = trim(item.substr(semi + 1));
            if (param.starts_with("q=") || param.starts_with("Q=")) {
                // strtod needs a terminated string, which a view into the header is not, hence the
                // copy.
                allowed = std::strtod(std::string(param.substr(2)).c_str(), nullptr) > 0;
            }
        }
        if (coding == "gzip" || coding == "x-gzip") {
            named = true;
            gzip = allowed;
        } else if (coding == "*") {
            star = allowed;
        }
    }
    return named ? gzip : star;
}

std::string http_date(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

// The whole text must match the one format http_date writes; anything left over gives nullopt,
// which serve takes as no date. timegm reads the fields as UTC, where mktime would shift them by
// the server's time zone.
std::optional<std::time_t> parse_http_date(const std::string& text)
{
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end || *end != '\0') return std::nullopt;
    return timegm(&tm);
}

// etag carries its quotes, as the list's entries do. A leading W/ is dropped before comparing,
// since a weak match is enough to answer 304.
bool etag_matches(std::string_view header, std::string_view etag)
{
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view tag = trim(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        if (tag == "*") return true;
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        if (tag == etag) return true;
    }
    return false;
}

std::shared_ptr<const std::string> gzip(const std::string& raw)
{
    z_stream z{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own wrapper.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    // deflateBound is the worst-case size, so a single deflate call with Z_FINISH can complete;
    // total_out then cuts the string to what was written. The casts to zlib's 32-bit counts hold
    // because load refuses files above kMaxFile.
    std::string out(deflateBound(&z, static_cast<uLong>(raw.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return nullptr;
    return std::make_shared<const std::string>(std::move(out));
}

HttpAnswer not_found()
{
    return HttpAnswer::text(404, "Not found");
}

}  // namespace

// One read under way, shared by the request that reads and those that wait. Its fields change
// under mutex_, and done is set in the same locked stretch as status and file, so a woken waiter
// sees the full result.
struct WebFolder::Flight {
    bool done = false;
    int status = 404;
    std::shared_ptr<const File> file;
};

// One version of a file. load fills it before publishing it, and from then on only gz and
// compressing change, under mutex_; the other fields can therefore be read without the lock.
struct WebFolder::File {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    std::shared_ptr<const std::string> data;
    // Set once asked for; an empty text when gzip would not make it smaller.
    mutable std::shared_ptr<const std::string> gz;
    mutable bool compressing = false;
    std::string etag;
    std::string last_modified;

    // Compares with a fresh fstat: a file replaced by a rename usually shows another inode, one
    // rewritten in place another time or size.
    bool same(const struct stat& st) const
    {
        return st.st_dev == dev && st.st_ino == ino && st.st_size == size && st.st_mtim.tv_sec == mtime.tv_sec &&
               st.st_mtim.tv_nsec == mtime.tv_nsec;
    }
};

WebFolder::WebFolder(const std::string& dir)
{
    char real[PATH_MAX];
    // dir_ has to be the resolved path, because open_beneath compares it as a prefix with other
    // results of realpath; a folder reached through a link would otherwise match none of them.
    if (!realpath(dir.c_str(), real)) throw std::runtime_error("cannot open the web folder " + dir);
    dir_ = real;
    // O_PATH gives a handle that serves only as the starting point for openat2; nothing is read
    // through it.
    dir_fd_ = open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd_ < 0) throw std::runtime_error("cannot open the web folder " + dir);
}

WebFolder::~WebFolder()
{
    close(dir_fd_);
}

std::optional<std::string> WebFolder::relative_path(std::string_view path)
{
    // Decoding comes before the split into segments, so "%2e%2e" is judged as ".." and "%2F" as a
    // slash. "/" becomes "index.html" and "/a/" becomes "a/index.html".
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded.push_back(path[i]);
            continue;
        }
        // Both digits must be there: in "/%4" the sign is at 1 and 1 + 2 reaches the size of 3, so
        // it is refused. "/%41" passes and gives 4 * 16 + 1 = 65, an "A".
        if (i + 2 >= path.size()) return std::nullopt;
        const int hi = hex_value(path[i + 1]);
        const int lo = hex_value(path[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        decoded.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    // A NUL would cut the name short at c_str() in open_beneath, and the file opened would not be
    // the one checked here.
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    std::string rel;
    std::string_view rest = std::string_view(decoded).substr(1);
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (slash == std::string_view::npos) {
            if (!segment.empty() && segment.front() == '.') return std::nullopt;
            rel += segment.empty() ? "index.html" : segment;
            return rel;
        }
        // An empty segment would make an absolute path of what follows; a
        // name starting with a dot (".git", ".env") is never the game's.
        if (segment.empty() || segment.front() == '.') return std::nullopt;
        rel += segment;
        rel += '/';
        rest = rest.substr(slash + 1);
    }
}

namespace {

// No part of a folder-relative path names a dotfile or a dot folder.
bool no_dot_names(std::string_view rel)
{
    for (std::size_t at = 0; at <= rel.size();) {
        const std::size_t slash = std::min(rel.find('/', at), rel.size());
        if (slash > at && rel[at] == '.') return false;
        at = slash + 1;
    }
    return true;
}

}  // namespace

int WebFolder::open_beneath(const std::string& rel) const
{
    open_how how{};
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; load turns away
    // whatever is not a regular file afterwards.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // A path without links opens in one call; any way out by "..", or by a
    // link, fails.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const long fd = syscall(SYS_openat2, dir_fd_, rel.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno == EAGAIN || errno == EINTR) continue;
        // Saved at once, since the realpath calls below may overwrite errno. ELOOP means a link
        // was met, ENOSYS or EPERM that openat2 is not available here; other errors end the
        // search.
        const int why = errno;
        if (why != ELOOP && why != ENOSYS && why != EPERM) return -1;
        // Links (relative or absolute) are followed when every step of the
        // path stays inside the folder and it ends at no dotfile: each step
        // is resolved and checked, and the file the path names is opened
        // with no links at all.
        char real[PATH_MAX];
        for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
            if (!realpath((dir_ + "/" + rel.substr(0, slash)).c_str(), real)) return -1;
            // The slash after dir_ matters: without it "/srv/web2" would pass as lying inside
            // "/srv/web". For "a/b/c" the loop checks "a" and "a/b", so a link that leaves the
            // folder and comes back is refused too.
            if (!std::string_view(real).starts_with(dir_ + "/")) return -1;
        }
        if (!realpath((dir_ + "/" + rel).c_str(), real)) return -1;
        const std::string resolved = real;
        if (!resolved.starts_with(dir_ + "/")) return -1;
        const std::string inside = resolved.substr(dir_.size() + 1);
        // relative_path saw only the requested name; a link called "notes" may still end at
        // ".env", so the resolved path is tested again.
        if (!no_dot_names(inside)) return -1;
        if (why == ELOOP) {
            const long again = syscall(SYS_openat2, dir_fd_, inside.c_str(), &how, sizeof how);
            if (again >= 0 || errno != ENOSYS) return static_cast<int>(again);
        }
        // A kernel (or a sandbox) without openat2.
        return open(real, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    }
    return -1;
}

// One load per file however many ask for it at once: the first reads it,
// the others wait for what it read.
std::shared_ptr<const WebFolder::File> WebFolder::load(const std::string& rel, int& status)
{
    status = 404;
    // The file is opened and examined on each request, cached or not, so a deleted or replaced
    // file is noticed at once. The lock is taken only afterwards.
    const int fd = open_beneath(rel);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxFile) {
        close(fd);
        return nullptr;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto it = files_.find(rel);
        if (it != files_.end() && it->second->same(st)) {
            close(fd);
            status = 200;
            return it->second;
        }
        const auto flying = flights_.find(rel);
        if (flying == flights_.end()) break;
        // The copy keeps the Flight alive after the loading request has erased it from flights_.
        // When its file differs from st, the loop looks at the cache again and, if need be, starts
        // a load of its own.
        const std::shared_ptr<Flight> flight = flying->second;
        landed_.wait(lock, [&] { return flight->done; });
        if (!flight->file || flight->file->same(st)) {
            close(fd);
            status = flight->status;
            return flight->file;
        }
        // It loaded another version of the file than the one we opened.
    }
    const auto flight = std::make_shared<Flight>();
    flights_.emplace(rel, flight);
    lock.unlock();

    auto file = std::make_shared<File>();
    file->dev = st.st_dev;
    file->ino = st.st_ino;
    file->size = st.st_size;
    file->mtime = st.st_mtim;
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    // pread may return less than asked, so it goes on from what it has. A file that shrank
    // meanwhile gives 0 early, got stays below the size and the answer becomes 503 instead of a
    // cut body. An empty file skips the loop and counts as whole.
    while (got < data.size()) {
        const ssize_t n = pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    const bool whole = got == data.size();
    if (whole) {
        file->data = std::make_shared<const std::string>(std::move(data));
        char etag[96];
        // Inode 26, 1024 bytes and a time of exactly one second give "1a-400-3b9aca00".
        // Nanoseconds are included so that two writes within one second can differ.
        std::snprintf(etag, sizeof etag, "\"%llx-%llx-%llx\"", static_cast<unsigned long long>(st.st_ino),
                      static_cast<unsigned long long>(st.st_size),
                      static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ULL +
                          static_cast<unsigned long long>(st.st_mtim.tv_nsec));
        file->etag = etag;
        file->last_modified = http_date(st.st_mtim.tv_sec);
    }

    lock.lock();
    flight->done = true;
    flight->status = whole ? 200 : 503;
    if (whole) flight->file = file;
    const auto mine = flights_.find(rel);
    if (mine != flights_.end() && mine->second == flight) flights_.erase(mine);
    landed_.notify_all();
    status = flight->status;
    if (!whole) return nullptr;
    const auto it = files_.find(rel);
    if (it != files_.end()) {
        // cached_bytes_ is the sum of the raw and gzipped sizes of the entries in files_, so the
        // old version's share goes before the entry does. Requests still holding the old File keep
        // it alive.
        cached_bytes_ -= it->second->data->size() + (it->second->gz ? it->second->gz->size() : 0);
        files_.erase(it);
    }
    // A file that does not fit is still returned and served, just not remembered; the next request
    // after this load reads it again.
    if (cached_bytes_ + file->data->size() <= kCacheBytes) {
        files_.emplace(rel, file);
        cached_bytes_ += file->data->size();
    }
    return file;
}

// One compression per file: the first request that wants it compresses,
// the others at the same time wait for its result.
std::shared_ptr<const std::string> WebFolder::gzipped(const std::string& rel, const std::shared_ptr<const File>& file)
{
    std::unique_lock lock(mutex_);
    if (!file->gz && file->compressing) landed_.wait(lock, [&] { return !file->compressing; });
    if (!file->gz) {
        file->compressing = true;
        // The lock is released for the slow part; compressing keeps others off meanwhile, and data
        // no longer changes once the File is published.
        lock.unlock();
        auto gz = gzip(*file->data);
        if (!gz || gz->size() >= file->data->size()) gz = std::make_shared<const std::string>();
        lock.lock();
        file->compressing = false;
        file->gz = gz;
        const auto it = files_.find(rel);
        // The entry may have been replaced during the compression, or never cached. Counting the
        // bytes then would break the sum that load subtracts from.
        if (it != files_.end() && it->second == file) cached_bytes_ += gz->size();
        landed_.notify_all();
    }
    return file->gz->empty() ? nullptr : file->gz;
}

HttpAnswer WebFolder::serve(const HttpRequest& req)
{
    const auto rel = relative_path(req.path());
    if (!rel) return not_found();
    int status = 404;
    const auto file = load(*rel, status);
    if (!file) return status == 404 ? not_found() : HttpAnswer::text(status, "Connection error");

    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
    const std::string_view name = std::string_view(*rel).substr(rel->rfind('/') + 1);
    const Type& type = type_of(name);
    std::shared_ptr<const std::string> gz;
    if (type.compress && accepts_gzip(req.accept_encoding)) gz = gzipped(*rel, file);
    std::string etag = file->etag;
    // The compressed body needs a tag of its own: "1a-400" becomes "1a-400-gz", put in before the
    // closing quote.
    if (gz) etag.insert(etag.size() - 1, "-gz");

    HttpAnswer a;
    a.content_type = type.content_type;
    a.headers.emplace_back("ETag", etag);
    a.headers.emplace_back("Last-Modified", file->last_modified);
    const bool page = name.ends_with(".html");
    // Pages keep their address from build to build, so they stay at no-cache, which allows storing
    // but asks for a check before each use, even with "?v=3".
    a.headers.emplace_back("Cache-Control", !page && versioned(name, req.query()) ? kLongLived : "no-cache");
    if (type.compress) a.headers.emplace_back("Vary", "Accept-Encoding");
    a.headers.emplace_back("X-Content-Type-Options", "nosniff");

    bool fresh = false;
    // If-None-Match wins when both headers come; the date is then not looked at.
    if (!req.if_none_match.empty()) {
        fresh = etag_matches(req.if_none_match, etag);
    } else if (!req.if_modified_since.empty()) {
        const auto since = parse_http_date(req.if_modified_since);
        // HTTP dates carry whole seconds, so the nanoseconds of mtime stay out of the comparison.
        fresh = since && file->mtime.tv_sec <= *since;
    }
    if (fresh) {
        a.status = 304;
        return a;
    }
    if (gz) a.headers.emplace_back("Content-Encoding", "gzip");
    a.body = gz ? gz : file->data;
    return a;
}

}  // namespace jetfall::scores
