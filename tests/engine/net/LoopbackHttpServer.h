// A tiny single-threaded HTTP/1.1 server on 127.0.0.1 for the form-post tests: it listens on an
// ephemeral port, records every request it gets, answers each with a fixed status and closes
// the connection. It runs on its own thread until destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bt_test {

// One request as the server parsed it. The target is kept as sent, contentType is empty when the
// header is absent, and body is still encoded.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string contentType;
    std::string body;
};

// Decodes an application/x-www-form-urlencoded body into its pairs, in order.
inline std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
    // Applied to names and values after the body is split, so an escaped separator cannot split a
    // pair: "a%26b=1+2" gives the name "a&b" and the value "1 2".
    auto decode = [](std::string_view s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                out += ' ';
            } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
                       std::isxdigit((unsigned char)s[i + 2])) {
                out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                // A percent sign without two hex digits after it also ends up here and is kept as
                // it is, so "5%" stays "5%".
                out += s[i];
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    // Without this exit the loop would report one pair of empty strings for an empty body.
    if (body.empty()) return pairs;
    size_t start = 0;
    // Equality is allowed so that a trailing separator yields a last empty pair: for "a=1&" start
    // becomes 4, the size of the body, and the final piece is empty.
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        std::string_view piece(body.data() + start, (amp == std::string::npos ? body.size() : amp) - start);
        // Only the first equals sign splits, so "a=b=c" gives "a" and "b=c"; a piece without one
        // becomes a name with an empty value.
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos)
            pairs.emplace_back(decode(piece), "");
        else
            pairs.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return pairs;
}

// A loopback port held by a socket that nobody serves. Not listening, connecting to it is
// refused; listening, connections wait in the kernel's backlog and are never answered.
struct IdlePort {
    // Owned by this object and closed in its destructor, which is why copying is deleted: two
    // copies would close the same descriptor.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    uint16_t port = 0;
    explicit IdlePort(bool listening) {
        // The zeroed port asks the kernel for a free one, which getsockname then reports.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (listening) ::listen(fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~IdlePort() { ::close(fd); }
    IdlePort(const IdlePort&) = delete;
    IdlePort& operator=(const IdlePort&) = delete;
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
};
struct RefusingPort : IdlePort {
    RefusingPort() : IdlePort(false) {}
};
struct SilentPort : IdlePort {
    SilentPort() : IdlePort(true) {}
};

// Connections are handled one after another on the server's thread, while tests read the records
// from their own. The mutex guards the request list and the stop flag is atomic; the other state
// is written before the thread starts.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(int status = 200, std::string reason = "OK")
        : _status(status), _reason(std::move(reason)) {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        // If binding or listening fails, the port stays 0, and so does the one in BaseUrl.
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(_listener, 16) == 0) {
            socklen_t len = sizeof addr;
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&addr), &len);
            _port = ntohs(addr.sin_port);
        }
        // Started last, so the thread finds the listening socket and the reply settings in place
        // without a lock.
        _thread = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        // The order matters: the flag ends the loops, join waits for the thread to leave them, and
        // only then is the socket closed, so the thread never polls a closed descriptor.
        _stop = true;
        _thread.join();
        ::close(_listener);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return _port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // Returns a copy made under the lock, so the caller's list does not change while later
    // requests come in.
    std::vector<ReceivedRequest> Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }
    size_t RequestCount() const {
        std::lock_guard lock(_mutex);
        return _requests.size();
    }

private:
    void Serve() {
        while (!_stop) {
            pollfd p{_listener, POLLIN, 0};
            // The 20 ms timeout bounds how long the loop goes without looking at the stop flag,
            // which keeps destruction quick.
            if (::poll(&p, 1, 20) <= 0) continue;
            int conn = ::accept(_listener, nullptr, nullptr);
            if (conn < 0) continue;
            // The next connection is accepted only after this returns; meanwhile others wait in
            // the listen backlog.
            Handle(conn);
            ::close(conn);
        }
    }

    // Reads until the headers and Content-Length bytes of body have come, or 2 s pass.
    void Handle(int conn) {
        std::string data;
        size_t headerEnd = std::string::npos, contentLength = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline && !_stop) {
            // The 4 is the blank line's "\r\n\r\n". With headerEnd at 100 and a length of 5,
            // reading stops once 109 bytes are in; without a Content-Length it stops at the end of
            // the headers.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
            pollfd p{conn, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(conn, buf, sizeof buf, 0);
            // The peer closed or the read failed; what has come so far is still used below.
            if (n <= 0) break;
            data.append(buf, size_t(n));
            // Searches all the data, not just the new piece, because the blank line may be split
            // between two reads. Once found, it is not looked for again.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos)
                contentLength = HeaderNumber(data.substr(0, headerEnd), "content-length");
        }
        // Without complete headers, as when a TLS handshake arrives, nothing is recorded or
        // answered and the connection is simply closed.
        if (headerEnd == std::string::npos) return;
        ReceivedRequest req;
        std::string head = data.substr(0, headerEnd);
        // For "POST /p HTTP/1.1" the spaces are at 4 and 7, so the target is the 2 characters from
        // 5.
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        req.method = head.substr(0, sp1);
        req.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
        req.contentType = HeaderValue(head, "content-type");
        // Bytes beyond the announced length are cut off; a body that stopped short is recorded as
        // far as it came.
        req.body = data.substr(headerEnd + 4, contentLength);
        {
            // Recorded before the reply goes out, so a client that has seen its reply will find
            // its request in Requests().
            std::lock_guard lock(_mutex);
            _requests.push_back(req);
        }
        std::string body = "reply " + std::to_string(_status);
        // The length is counted from the body, and the connection header matches the close that
        // follows in Serve. MSG_NOSIGNAL makes sending to a departed client return an error
        // instead of raising SIGPIPE.
        std::string reply = "HTTP/1.1 " + std::to_string(_status) + " " + _reason +
                            "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(conn, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    // The name must be passed in lower case, as header names are lowered before comparing. The
    // first match wins, only leading spaces are stripped from the value, and an absent header
    // gives an empty string.
    static std::string HeaderValue(const std::string& head, const std::string& lowerName) {
        size_t pos = 0;
        // Starting from the first line break skips the request line.
        while ((pos = head.find("\r\n", pos)) != std::string::npos) {
            pos += 2;
            size_t colon = head.find(':', pos), end = head.find("\r\n", pos);
            // A colon found past the end of this line belongs to a later header, so this line has
            // none and is passed over.
            if (colon == std::string::npos || (end != std::string::npos && colon > end)) continue;
            std::string name = head.substr(pos, colon - pos);
            for (char& c : name) c = char(std::tolower((unsigned char)c));
            if (name == lowerName) {
                std::string v =
                    head.substr(colon + 1, (end == std::string::npos ? head.size() : end) - colon - 1);
                while (!v.empty() && v.front() == ' ') v.erase(0, 1);
                return v;
            }
        }
        return {};
    }
    static size_t HeaderNumber(const std::string& head, const std::string& lowerName) {
        std::string v = HeaderValue(head, lowerName);
        return v.empty() ? 0 : size_t(std::stoul(v));
    }

    int _status;
    std::string _reason;
    int _listener = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    // Mutable so that the const readers can lock it.
    mutable std::mutex _mutex;
    std::vector<ReceivedRequest> _requests;
    std::thread _thread;
};

}  // namespace bt_test
