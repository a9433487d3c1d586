// What every transport shares: the start of a post, the table of requests, their results and
// waiting tasks, and the form encoding.
#include <cassert>
#include <memory>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"

namespace eng {

// Keeps the table that carries a post from its start to its collected result. PostForm stores the
// request before Send runs, because Send may finish it on the spot; otherwise the transport
// finishes it later and ResumeWaiter signals the task that SetWaiter recorded. An entry leaves the
// table through TakeResult, through Cancel, or when ResumeWaiter finds its task gone.
HttpRequestId HttpClient::PostForm(std::string_view url, const std::vector<FormField>& fields) {
    HttpRequestId id = _nextId++;
    auto owned = std::make_unique<Request>();
    Request& r = *owned;
    r.id = id;
    r.body = EncodeForm(fields);
    // The table owns the request by pointer, so r stays valid when the map rehashes, and a
    // transport can keep its address.
    _requests.emplace(id, std::move(owned));
    if (url.empty())
        Finish(r, false, 0, "No address to post to");
    else
        Send(r, url);
    return id;
}

void HttpClient::SetTimeouts(long connectMs, long totalMs) {
    _connectTimeoutMs = connectMs;
    _totalTimeoutMs = totalMs;
}

bool HttpClient::IsDone(HttpRequestId id) const {
    auto it = _requests.find(id);
    return it == _requests.end() || it->second->done;
}

size_t HttpClient::PendingCount() const {
    size_t n = 0;
    for (const auto& [id, r] : _requests) n += r->done ? 0 : 1;
    return n;
}

void HttpClient::SetWaiter(HttpRequestId id, TaskHandle waiter) {
    auto it = _requests.find(id);
    // Wait() reports a finished or unknown request as ready, so the task never suspends on one.
    assert(it != _requests.end() && !it->second->done && "waiting for a request that has finished");
    // There is one slot per request: a second task waiting on the same id replaces the first.
    if (it != _requests.end()) it->second->waiter = waiter;
}

HttpResult HttpClient::TakeResult(HttpRequestId id) {
    auto it = _requests.find(id);
    if (it == _requests.end()) return {false, 0, "Unknown request", {}};
    if (!it->second->done) return {false, 0, "Request still running", {}};
    HttpResult result = std::move(it->second->result);
    _requests.erase(it);
    return result;
}

void HttpClient::Cancel(HttpRequestId id) {
    auto it = _requests.find(id);
    if (it == _requests.end()) return;
    Request& r = *it->second;
    if (r.done) {
        _requests.erase(it);
        return;
    }
    // Finishing comes first, so a resumed waiter finds the request done and its result ready to
    // take.
    Finish(r, false, 0, "Request cancelled");
    if (r.waiter && _world.Tasks().IsRunning(r.waiter))
        ResumeWaiter(id);
    else
        _requests.erase(id);
}

void HttpClient::ResumeWaiter(HttpRequestId id) {
    auto it = _requests.find(id);
    if (it == _requests.end() || !it->second->waiter) return;  // kept for a later TakeResult
    // Copied out of the entry, which a signalled task may erase by taking its result.
    TaskHandle waiter = it->second->waiter;
    if (_world.Tasks().IsRunning(waiter)) {
        _world.Tasks().Signal(waiter);
    } else {
        // The task that waited was dropped with its owner: nobody will read this result.
        _requests.erase(it);
    }
}

std::string HttpClient::EncodeFormComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15: 0xC3 becomes "%C3".
        auto c = static_cast<unsigned char>(ch);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                    c == '-' || c == '.' || c == '_';
        if (keep) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string HttpClient::EncodeForm(const std::vector<FormField>& fields) {
    std::string out;
    for (const FormField& f : fields) {
        // A field adds at least its "=", so out is empty only before the first one: a=1 and b="x
        // y" give "a=1&b=x+y".
        if (!out.empty()) out += '&';
        out += EncodeFormComponent(f.name);
        out += '=';
        out += EncodeFormComponent(f.value);
    }
    return out;
}

}  // namespace eng
