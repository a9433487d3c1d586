// The browser's fetch behind HttpClient on the web (libcurl has no WebAssembly build). The
// browser answers between frames; Poll, in the frame's input phase, finishes what it answered,
// so results reach tasks at the same point of the frame as on the desktop.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"

namespace eng {

namespace {

const char* const kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};

}  // namespace

void HttpClient::Request::OnAnswer(emscripten_fetch_t* fetch) {
    auto* r = static_cast<Request*>(fetch->userData);
    // A fetch being closed (a cancelled request, the client going) reports itself aborted.
    if (!r || r->fetch != fetch) return;
    r->settled = true;
    r->status = fetch->status;
    r->statusText = fetch->statusText;
    if (fetch->data && fetch->numBytes > 0)
        r->reply.assign(fetch->data, size_t(std::min<uint64_t>(fetch->numBytes, kMaxBodyBytes)));
}

HttpClient::HttpClient(World& world) : _world(world) {
    (void)_multi;
    (void)_connectTimeoutMs;  // the browser has one timeout for the whole request
}

HttpClient::~HttpClient() {
    for (auto& [id, r] : _requests) {
        emscripten_fetch_t* fetch = r->fetch;
        r->fetch = nullptr;
        if (fetch) emscripten_fetch_close(fetch);
    }
}

void HttpClient::Send(Request& r, std::string_view url) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = kFormHeaders;
    attr.requestData = r.body.data();
    attr.requestDataSize = r.body.size();
    attr.timeoutMSecs = _totalTimeoutMs > 0 ? (unsigned long)_totalTimeoutMs : 0;
    attr.userData = &r;
    attr.onsuccess = Request::OnAnswer;
    attr.onerror = Request::OnAnswer;
    r.url = url;
    r.fetch = emscripten_fetch(&attr, r.url.c_str());
    if (!r.fetch) Finish(r, false, 0, "The HTTP client could not start the request");
}

void HttpClient::Finish(Request& r, bool ok, long status, std::string error) {
    if (emscripten_fetch_t* fetch = r.fetch) {
        r.fetch = nullptr;
        emscripten_fetch_close(fetch);
    }
    r.done = true;
    r.result = {ok, status, std::move(error), std::move(r.reply)};
}

void HttpClient::Poll() {
    // Finish everything first, then resume the waiting tasks: a resumed task may start, take or
    // cancel requests, which changes the table.
    std::vector<HttpRequestId> finished;
    for (auto& [id, owned] : _requests) {
        Request& r = *owned;
        if (r.done || !r.settled) continue;
        if (r.status == 0) {
            // The browser tells a page nothing more about a request it refused or could not send
            // (and leaves the status text as it was).
            Log::Warning(
                "HttpClient: no answer to the form post to " + r.url +
                "; a post to another site needs that site's CORS headers (Access-Control-Allow-Origin)");
            Finish(r, false, 0, "No answer from the server (offline, refused, or blocked by CORS)");
        } else if (r.status >= 400) {
            std::string text = "HTTP " + std::to_string(r.status);
            if (!r.statusText.empty()) text += " " + r.statusText;
            Finish(r, false, r.status, std::move(text));
        } else {
            Finish(r, true, r.status, {});
        }
        finished.push_back(id);
    }
    for (HttpRequestId id : finished) ResumeWaiter(id);
}

void HttpClient::RunPhase(World&, Phase) {
    Poll();
}

void HttpClient::WaitForActivity(int) {
    // A page cannot block: the browser answers between frames.
}

}  // namespace eng
