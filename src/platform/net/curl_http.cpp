#include "platform/net/curl_http.hpp"

#include <curl/curl.h>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace rt {

namespace {

// libcurl and the TLS libraries behind it are some thirty shared libraries, 6 MB of
// memory and 9 ms of start-up; only the tournament talks to the score server, so the
// library is opened on the first request instead of at launch. Without it every
// request fails, as it does with no network.
//
// The entry points the client uses, each named once: the table's fields take the
// header's own types, and each is bound to the library's symbol of the same name.
#define JETFALL_CURL_ENTRIES(X)                                                                   \
    X(global_init)                                                                                \
    X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_cleanup) X(multi_init) X(multi_add_handle) \
        X(multi_remove_handle) X(multi_perform) X(multi_info_read) X(multi_poll) X(multi_cleanup)
struct Curl {
#define JETFALL_CURL_FIELD(name) decltype(&::curl_##name) name;
    JETFALL_CURL_ENTRIES(JETFALL_CURL_FIELD)
#undef JETFALL_CURL_FIELD
};

// The library's entry points once it is open and initialised, or null; opened once.
const Curl* curl()
{
    static const Curl* const loaded = []() -> const Curl* {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        static Curl c;
        bool all = true;
        const auto bind = [&](auto& fn, const char* name) {
            void* sym = dlsym(lib, name);
            all = all && sym;
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(sym);
        };
#define JETFALL_CURL_BIND(name) bind(c.name, "curl_" #name);
        JETFALL_CURL_ENTRIES(JETFALL_CURL_BIND)
#undef JETFALL_CURL_BIND
        // The library stays open for the rest of the game: its handles may outlive any one client.
        if (!all || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return loaded;
}

// A reply larger than this is no score table: the request fails instead.
constexpr std::size_t kMaxBody = 4 << 20;

struct Transfer {
    Handle handle = 0;
    CURL* easy = nullptr;
    std::string body;   // what goes up with a POST
    std::string reply;  // what has come back
    bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->reply.size() + n > kMaxBody) {
        t->tooLarge = true;
        return 0;
    }
    t->reply.append(data, n);
    return n;
}

}  // namespace

struct CurlHttp::Impl {
    CurlOptions options;
    const Curl* lib = nullptr;
    CURLM* multi = nullptr;
    bool opened = false;
    Handle last = 0;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
    std::deque<HttpReply> finished;

    Handle start(std::string_view url, const std::string_view* body)
    {
        const Handle handle = ++last;
        if (!opened) {
            opened = true;
            lib = curl();
            if (lib) multi = lib->multi_init();
        }
        auto t = std::make_unique<Transfer>();
        t->handle = handle;
        t->easy = multi ? lib->easy_init() : nullptr;
        if (!multi || !t->easy) {
            if (t->easy) lib->easy_cleanup(t->easy);
            finished.push_back({handle, -1, {}});
            return handle;
        }
        CURL* e = t->easy;
        const std::string address(url);
        lib->easy_setopt(e, CURLOPT_URL, address.c_str());
        lib->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        lib->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        lib->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        lib->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (options.caFile) {
            lib->easy_setopt(e, CURLOPT_CAINFO, options.caFile->c_str());
        } else if (options.loopbackCaFile && isLoopbackUrl(address)) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(*options.loopbackCaFile, ec))
                lib->easy_setopt(e, CURLOPT_CAINFO, options.loopbackCaFile->c_str());
        }
        lib->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
        lib->easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
        lib->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        lib->easy_setopt(e, CURLOPT_USERAGENT, "Jetfall");
        if (body) {
            t->body = std::string(*body);
            lib->easy_setopt(e, CURLOPT_POST, 1L);
            lib->easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
            lib->easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
        } else {
            lib->easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        if (lib->multi_add_handle(multi, e) != CURLM_OK) {
            lib->easy_cleanup(e);
            finished.push_back({handle, -1, {}});
            return handle;
        }
        running.emplace(e, std::move(t));
        return handle;
    }

    // Moves the transfers on and queues the replies of those that ended.
    void perform()
    {
        if (!multi || running.empty()) return;
        int still = 0;
        lib->multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* m = lib->multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            auto it = running.find(m->easy_handle);
            if (it == running.end()) continue;
            Transfer& t = *it->second;
            HttpReply reply{t.handle, -1, {}};
            if (m->data.result == CURLE_OK) {
                long code = 0;
                lib->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
                reply.status = static_cast<int>(code);
                reply.text = std::move(t.reply);
            }
            lib->multi_remove_handle(multi, t.easy);
            lib->easy_cleanup(t.easy);
            running.erase(it);
            finished.push_back(std::move(reply));
        }
    }
};

CurlHttp::CurlHttp(CurlOptions options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
}

CurlHttp::~CurlHttp()
{
    if (!impl_->multi) return;
    const Curl& lib = *impl_->lib;
    for (auto& [easy, t] : impl_->running) {
        lib.multi_remove_handle(impl_->multi, easy);
        lib.easy_cleanup(easy);
    }
    lib.multi_cleanup(impl_->multi);
}

Handle CurlHttp::get(std::string_view url)
{
    return impl_->start(url, nullptr);
}

Handle CurlHttp::post(std::string_view url, std::string_view body)
{
    return impl_->start(url, &body);
}

void CurlHttp::poll(std::vector<HttpReply>& out)
{
    impl_->perform();
    while (!impl_->finished.empty()) {
        out.push_back(std::move(impl_->finished.front()));
        impl_->finished.pop_front();
    }
}

std::size_t CurlHttp::pending() const
{
    return impl_->running.size() + impl_->finished.size();
}

bool CurlHttp::settle(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    impl_->perform();
    while (!impl_->running.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        impl_->lib->multi_poll(impl_->multi, nullptr, 0, static_cast<int>(std::min<long>(left.count(), 50)), nullptr);
        impl_->perform();
    }
    return true;
}

bool isLoopbackUrl(std::string_view url)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    // A user part is where a host that is not this machine hides behind one that is.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string host;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = std::string(authority.substr(1, close - 1));
        in6_addr a{};
        return inet_pton(AF_INET6, host.c_str(), &a) == 1 && IN6_IS_ADDR_LOOPBACK(&a);
    }
    host = std::string(authority.substr(0, authority.find(':')));
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

}  // namespace rt
