// One request of an HttpClient, as the client's own files see it: what every transport shares,
// and the state of the transport this build posts through (libcurl on the desktop, the
// browser's fetch on the web).
#pragma once

#include <string>

#include "engine/net/HttpClient.h"

#if defined(__EMSCRIPTEN__)
struct emscripten_fetch_t;
#else
#include <curl/curl.h>
#endif

namespace eng {

struct HttpClient::Request {
    HttpRequestId id = 0;
    std::string body;   // what is sent; must live as long as the transfer
    std::string reply;  // what came back, up to kMaxBodyBytes
    bool done = false;
    TaskHandle waiter;
    HttpResult result;

#if defined(__EMSCRIPTEN__)
    emscripten_fetch_t* fetch = nullptr;
    std::string url;
    bool settled = false;  // the browser has answered; the next Poll finishes the request
    long status = 0;
    std::string statusText;

    static void OnAnswer(emscripten_fetch_t* fetch);
#else
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string statusLine;  // the last "HTTP/..." line, e.g. after a redirect
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool waitsForCertificates = false;  // not yet handed to the multi handle

    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
#endif
};

}  // namespace eng
