#include "platform/net/curl_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

namespace rt {

namespace {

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
    CURLM* multi = nullptr;
    Handle last = 0;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
    std::deque<HttpReply> finished;

    Handle start(std::string_view url, const std::string_view* body)
    {
        const Handle handle = ++last;
        auto t = std::make_unique<Transfer>();
        t->handle = handle;
        t->easy = curl_easy_init();
        if (!multi || !t->easy) {
            if (t->easy) curl_easy_cleanup(t->easy);
            finished.push_back({handle, -1, {}});
            return handle;
        }
        CURL* e = t->easy;
        const std::string address(url);
        curl_easy_setopt(e, CURLOPT_URL, address.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (options.caFile) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile->c_str());
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Jetfall");
        if (body) {
            t->body = std::string(*body);
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            curl_easy_cleanup(e);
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
        curl_multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            auto it = running.find(m->easy_handle);
            if (it == running.end()) continue;
            Transfer& t = *it->second;
            HttpReply reply{t.handle, -1, {}};
            if (m->data.result == CURLE_OK) {
                long code = 0;
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
                reply.status = static_cast<int>(code);
                reply.text = std::move(t.reply);
            }
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            running.erase(it);
            finished.push_back(std::move(reply));
        }
    }
};

CurlHttp::CurlHttp(CurlOptions options) : impl_(std::make_unique<Impl>())
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    impl_->options = std::move(options);
    if (initialised) impl_->multi = curl_multi_init();
}

CurlHttp::~CurlHttp()
{
    for (auto& [easy, t] : impl_->running) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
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
        curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(std::min<long>(left.count(), 50)), nullptr);
        impl_->perform();
    }
    return true;
}

}  // namespace rt
