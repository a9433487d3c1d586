// Frame cost of starting an HTTPS form post: the PostForm call and the polls of the frames
// that follow, on a fresh client each time (as a new level's world makes one). The address is
// a loopback port that accepts connections and never answers, so nothing leaves the machine;
// what is measured is the work done on the game thread while the TLS handshake is set up.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

namespace {

// A listening socket: the kernel completes the connection, nobody ever speaks.
struct SilentPort {
    int fd = -1;
    int port = 0;
    SilentPort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(fd); }
};

void BM_HttpsPostStartFrames(benchmark::State& state) {
    SilentPort silent;
    const std::string url = "https://127.0.0.1:" + std::to_string(silent.port) + "/form";
    for (auto _ : state) {
        state.PauseTiming();
        eng::World world;
        auto& http = world.System<eng::HttpClient>();
        http.SetTimeouts(2000, 2000);
        state.ResumeTiming();
        // The frame in which a post starts, and the next ones, up to the TLS hello.
        const eng::HttpRequestId id = http.PostForm(url, {{"a", "1"}});
        for (int frame = 0; frame < 8; ++frame) {
            http.Poll();
            state.PauseTiming();
            http.WaitForActivity(2);
            state.ResumeTiming();
        }
        state.PauseTiming();
        http.Cancel(id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HttpsPostStartFrames)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
