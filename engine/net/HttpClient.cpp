// libcurl behind HttpClient: one easy handle per request on one multi handle per client.
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>

#include "engine/net/HttpRequest.h"

namespace eng {

namespace {

bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// Loopback never goes through a proxy, whatever the environment says; the player's own
// no_proxy entries are kept.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* var : {"no_proxy", "NO_PROXY"}) {
        if (const char* v = std::getenv(var); v && *v) {
            list += ',';
            list += v;
        }
    }
    return list;
}

// The certificate bundle takes tens of milliseconds to parse, and libcurl would do it on the
// game thread at every client's first TLS handshake. It is parsed once per process on a
// thread of its own instead, and each handshake is handed the finished store.
struct CertificateStoreHolder {
    std::shared_future<X509_STORE*> store;
    // Freed at exit (the handshakes hold references of their own while they last).
    ~CertificateStoreHolder() {
        if (store.valid())
            if (X509_STORE* s = store.get()) X509_STORE_free(s);
    }
};

std::shared_future<X509_STORE*>& CertificateStore() {
    static CertificateStoreHolder holder;
    static std::once_flag once;
    std::call_once(once, [] {
        holder.store = std::async(std::launch::async, []() -> X509_STORE* {
                           const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
                           const char* file =
                               info && info->cainfo ? info->cainfo : X509_get_default_cert_file();
                           const char* dir = info && info->capath ? info->capath : nullptr;
                           X509_STORE* s = X509_STORE_new();
                           if (!s) return nullptr;
                           // A bundle that does not load leaves the store empty: every handshake
                           // then fails its verification, with libcurl's error, rather than going
                           // unchecked.
                           if (file) (void)X509_STORE_load_file(s, file);
                           if (dir) (void)X509_STORE_load_path(s, dir);
                           return s;
                       }).share();
    });
    return holder.store;
}

bool CertificatesReady() {
    return CertificateStore().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

CURLcode UseCertificateStore(CURL*, void* sslContext, void*) {
    if (X509_STORE* s = CertificateStore().get())
        SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), s);
    return CURLE_OK;
}

bool IsHttps(std::string_view url) {
    constexpr std::string_view kScheme = "https:";
    if (url.size() < kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

std::string_view TrimLineEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    return s;
}

}  // namespace

size_t HttpClient::Request::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    size_t len = size * count;
    if (r->reply.size() < kMaxBodyBytes)
        r->reply.append(data, std::min(len, kMaxBodyBytes - r->reply.size()));
    return len;
}

size_t HttpClient::Request::OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    size_t len = size * count;
    std::string_view line(data, len);
    if (line.starts_with("HTTP/")) r->statusLine = TrimLineEnd(line);
    return len;
}

HttpClient::HttpClient(World& world) : _world(world) {
    if (GlobalInit()) _multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& [id, r] : _requests) {
        if (r->easy) {
            curl_multi_remove_handle(static_cast<CURLM*>(_multi), r->easy);
            curl_easy_cleanup(r->easy);
        }
        curl_slist_free_all(r->headers);
    }
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpClient::Send(Request& r, std::string_view url) {
    if (!_multi || !(r.easy = curl_easy_init())) {
        Finish(r, false, 0, "The HTTP client could not start");
        return;
    }
    std::string address(url);
    std::string noProxy = NoProxyList();
    CURL* e = r.easy;
    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, _connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, _totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Bubbletrack");
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
    // An "Expect: 100-continue" round trip only adds latency to small form posts.
    r.headers = curl_slist_append(r.headers, "Content-Type: application/x-www-form-urlencoded");
    r.headers = curl_slist_append(r.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Request::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Request::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
    // A redirect may lead to https, so every request takes the shared store; libcurl is kept
    // from loading the bundle itself.
    CertificateStore();
    curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &UseCertificateStore);
    if (IsHttps(address) && !CertificatesReady()) {
        r.waitsForCertificates = true;  // Poll starts it once the store is ready
        return;
    }
    Start(r);
}

void HttpClient::Finish(Request& r, bool ok, long status, std::string error) {
    if (r.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), r.easy);
        curl_easy_cleanup(r.easy);
        r.easy = nullptr;
    }
    curl_slist_free_all(r.headers);
    r.headers = nullptr;
    r.done = true;
    r.result = {ok, status, std::move(error), std::move(r.reply)};
}

void HttpClient::Start(Request& r) {
    r.waitsForCertificates = false;
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), r.easy) != CURLM_OK)
        Finish(r, false, 0, "The HTTP client could not start the request");
}

void HttpClient::Poll() {
    if (!_multi || PendingCount() == 0) return;
    auto* multi = static_cast<CURLM*>(_multi);
    if (CertificatesReady())
        for (auto& [id, r] : _requests)
            if (r->waitsForCertificates && !r->done) Start(*r);
    int running = 0;
    curl_multi_perform(multi, &running);

    // Finish everything first, then resume the waiting tasks: a resumed task may start, take or
    // cancel requests, which changes the table.
    std::vector<HttpRequestId> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        Request* r = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &r);
        if (!r) continue;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK) {
            std::string text =
                r->errorBuffer[0] ? std::string(TrimLineEnd(r->errorBuffer)) : curl_easy_strerror(code);
            Finish(*r, false, status, std::move(text));
        } else if (status >= 400) {
            std::string text = r->statusLine.empty() ? "HTTP " + std::to_string(status) : r->statusLine;
            Finish(*r, false, status, std::move(text));
        } else {
            Finish(*r, true, status, {});
        }
        finished.push_back(r->id);
    }
    for (HttpRequestId id : finished) ResumeWaiter(id);
}

void HttpClient::RunPhase(World&, Phase) {
    Poll();
}

void HttpClient::WaitForActivity(int ms) {
    if (!_multi || PendingCount() == 0) return;
    if (!CertificatesReady()) {
        bool waiting = false;
        for (const auto& [id, r] : _requests) waiting = waiting || (r->waitsForCertificates && !r->done);
        if (waiting) {
            CertificateStore().wait_for(std::chrono::milliseconds(ms));
            return;
        }
    }
    curl_multi_poll(static_cast<CURLM*>(_multi), nullptr, 0, ms, nullptr);
}

}  // namespace eng
