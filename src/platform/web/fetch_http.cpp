/*
 * Sends requests through Emscripten's fetch and keeps the replies until poll. start gives each
 * request a heap record holding a share of the client's state, and one callback, for success and
 * failure alike, lowers the count, stores the reply and frees the record.
 */
#include "platform/web/fetch_http.hpp"

#include <emscripten/fetch.h>

#include <cstring>
#include <string>

namespace rt::web {

// What the client and its requests in flight share: a request finishing after the client
// is gone finds it closed and drops its reply.
struct FetchHttp::Shared {
    bool open = true;
    Handle next = 1;
    std::size_t inFlight = 0;
    std::vector<HttpReply> done;
};

namespace {

struct Request {
    std::shared_ptr<FetchHttp::Shared> shared;
    Handle handle;
    std::string body;  // fetch reads it until the request ends
};

void finished(emscripten_fetch_t* fetch)
{
    auto* request = static_cast<Request*>(fetch->userData);
    FetchHttp::Shared& s = *request->shared;
    --s.inFlight;
    if (s.open) {
        // Status 0: no answer at all (no connection, refused, the time limit).
        HttpReply reply;
        reply.handle = request->handle;
        // HTTP errors such as 404 come through onerror too and keep their number; only a missing
        // answer becomes -1.
        reply.status = fetch->status > 0 ? fetch->status : -1;
        if (fetch->data && fetch->numBytes > 0)
            reply.text.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        s.done.push_back(std::move(reply));
    }
    // This may release the last share of the state, so s must not be used afterwards.
    delete request;
    emscripten_fetch_close(fetch);
}

}  // namespace

FetchHttp::FetchHttp(int timeoutMs) : shared_(std::make_shared<Shared>()), timeoutMs_(timeoutMs) {}

FetchHttp::~FetchHttp()
{
    shared_->open = false;
}

Handle FetchHttp::get(std::string_view url)
{
    return start("GET", url, {});
}

Handle FetchHttp::post(std::string_view url, std::string_view body)
{
    return start("POST", url, body);
}

Handle FetchHttp::start(const char* method, std::string_view url, std::string_view body)
{
    const Handle handle = shared_->next++;
    auto* request = new Request{shared_, handle, std::string(body)};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // The attributes were zeroed by the init call, so the byte left out here ends the string.
    std::strncpy(attr.requestMethod, method, sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned>(timeoutMs_);
    attr.userData = request;
    attr.onsuccess = finished;
    attr.onerror = finished;
    if (!request->body.empty()) {
        attr.requestData = request->body.data();
        attr.requestDataSize = request->body.size();
    }
    // Counted before the fetch starts, so that the callback always finds its request in the
    // unsigned count.
    ++shared_->inFlight;
    const std::string target(url);
    emscripten_fetch(&attr, target.c_str());
    return handle;
}

void FetchHttp::poll(std::vector<HttpReply>& out)
{
    for (HttpReply& r : shared_->done) out.push_back(std::move(r));
    shared_->done.clear();
}

std::size_t FetchHttp::pending() const
{
    // A reply counts until poll collects it: two requests running and one reply waiting give 3.
    return shared_->inFlight + shared_->done.size();
}

}  // namespace rt::web
