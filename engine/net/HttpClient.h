// HTTP form posts that never hold up a frame.
//
// Requests run on libcurl's multi interface, which the client pumps once per frame in the
// input phase: no threads and no blocking calls in the game loop. A frame-stepped task waits
// for a post like this:
//
//   eng::HttpClient& http = world.System<eng::HttpClient>();
//   eng::HttpRequestId id = http.PostForm(url, {{"name", "value"}});
//   co_await http.Wait(id);
//   eng::HttpResult result = http.TakeResult(id);
//
// Transport errors and HTTP error statuses come back in the result; nothing throws. Names and
// values are form-encoded here, so no value can add or change a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/World.h"

namespace eng {

struct FormField {
    std::string name;
    std::string value;
};

struct HttpResult {
    bool ok = false;    // a reply came and its status was below 400
    long status = 0;    // the reply's HTTP status; 0 when none came
    std::string error;  // the request's error text when not ok
    std::string body;   // the reply's body, cut at HttpClient::kMaxBodyBytes
};

// Names a request of one client; 0 names none.
using HttpRequestId = uint64_t;

class HttpClient final : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::Input};
    static constexpr size_t kMaxBodyBytes = size_t(1) << 20;

    explicit HttpClient(World& world);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a POST of `fields` as application/x-www-form-urlencoded and returns at once. A request
    // that cannot even start (an empty address, no libcurl) is done at once with an error.
    HttpRequestId PostForm(std::string_view url, const std::vector<FormField>& fields);

    // True once the request has finished (also for ids this client does not know).
    bool IsDone(HttpRequestId id) const;
    size_t PendingCount() const;

    // Suspends the calling task until the request has finished; goes on at once if it has.
    // The waiting task is expected to take the result; if it is gone by then, the result is dropped.
    auto Wait(HttpRequestId id) {
        auto arm = [this, id](TaskHandle waiter) { SetWaiter(id, waiter); };
        return WaitSignal<decltype(arm)>{arm, IsDone(id)};
    }

    // The result of a finished request, which the client then forgets. An unknown or unfinished
    // request gives a result with an error text (an unfinished one goes on running).
    HttpResult TakeResult(HttpRequestId id);

    // Aborts a request and forgets it; a task waiting for it is resumed with a "cancelled" result.
    void Cancel(HttpRequestId id);

    // Per-request limits in real time (libcurl's own clock), for requests started afterwards.
    void SetTimeouts(long connectMs, long totalMs);

    // One pump of the transfers: sends and receives what is ready, finishes what is done and
    // resumes the tasks waiting for those. The world calls it once per frame.
    void Poll();
    void RunPhase(World& world, Phase phase) override;

    // Blocks up to `ms` milliseconds until a socket of a running request has news, or returns at
    // once when nothing runs. For tests and tools that step frames faster than real time.
    void WaitForActivity(int ms);

    // The application/x-www-form-urlencoded body of `fields`: name=value pairs joined by "&".
    static std::string EncodeForm(const std::vector<FormField>& fields);
    // One name or value: letters, digits and "*-._" stay, a space becomes "+", every other byte
    // becomes %XX.
    static std::string EncodeFormComponent(std::string_view text);

private:
    struct Request;

    void SetWaiter(HttpRequestId id, TaskHandle waiter);
    // Hands a request, already in the table, to this build's transport; a request that cannot
    // be sent is finished with an error.
    void Send(Request& request, std::string_view url);
    void Start(Request& request);
    void Finish(Request& request, bool ok, long status, std::string error);
    void ResumeWaiter(HttpRequestId id);

    World& _world;
    void* _multi = nullptr;  // CURLM*, kept out of this header
    std::unordered_map<HttpRequestId, std::unique_ptr<Request>> _requests;
    HttpRequestId _nextId = 1;
    long _connectTimeoutMs = 10000;
    long _totalTimeoutMs = 30000;
};

}  // namespace eng
