// Start-up and memory of the built program, measured from outside as a player's launcher would.
//
// BM_ProcessStartToFirstFrame: the program is spawned (offscreen, or in a window on a virtual
// X display of its own) and the clock stops when it logs "First frame shown", after the first
// frame is presented. Shutting down is not counted. Counters: the median and the fastest run,
// and the largest peak memory (resident set) of the runs.
// BM_PeakMemory: the program plays the first level with the bot for a few seconds (window,
// offscreen, headless); the counter is the largest peak resident set of the runs.
// The floor_ cases run gl_floor instead: a window and GLES2 context opened the same way, one
// textured program drawing one quad a frame. What it takes, the game cannot take off: its own
// share is its figure less the floor's, measured in the same run on the same host.
//
// The window cases start Xvfb on a free display (-displayfd) and skip, saying so, when it is
// not installed. Every run gets a fresh data folder, so that saved progress does not change
// what the next run shows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

enum class Mode { Window, Offscreen, Headless };
enum class Program { Game, Floor };

struct RunResult {
    double firstFrameSeconds = -1;  // < 0: no "First frame shown" line
    double peakMegabytes = 0;       // the child's peak resident set
    bool exitedCleanly = false;
};

// The environment of this process with `extra` ("NAME=value") put in front.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env = extra;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(extra.begin(), extra.end(),
                                          [&](const std::string& x) { return x.rfind(name + "=", 0) == 0; });
        if (!replaced) env.push_back(entry);
    }
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs the program once with `args` and `extraEnv`: the time to its first frame, if it logs
// one, and its peak memory once it has ended.
RunResult RunOnce(std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
    RunResult result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = EnvironmentWith(extraEnv);
    std::vector<char*> argv = Pointers(args), envp = Pointers(env);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc == 0) {
        std::string seen;
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) {
            if (result.firstFrameSeconds >= 0) continue;  // drained until the program ends
            seen.append(buf, size_t(n));
            if (seen.find("First frame shown") != std::string::npos)
                result.firstFrameSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            result.peakMegabytes = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
            result.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    close(out[0]);
    return result;
}

std::optional<std::string> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t from = 0;
    while (from <= dirs.size()) {
        const size_t to = std::min(dirs.find(':', from), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(from, to - from)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        from = to + 1;
    }
    return std::nullopt;
}

// An Xvfb of this program's own, started on first use and stopped at exit. Its screen holds a
// 1080x1920 window unscaled (the program fits its window into the screen, less a margin).
class VirtualDisplay {
public:
    static VirtualDisplay& Get() {
        static VirtualDisplay display;
        return display;
    }
    // ":N", or empty with Why() set.
    const std::string& Name() const { return _name; }
    const std::string& Why() const { return _why; }

    ~VirtualDisplay() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }

private:
    VirtualDisplay() {
        const auto xvfb = FindProgram("Xvfb");
        if (!xvfb) {
            _why = "Xvfb is not installed (Debian package xvfb): no window case";
            return;
        }
        int ready[2];
        if (pipe(ready) != 0) {
            _why = "no pipe for Xvfb";
            return;
        }
        fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        // Xvfb writes the display it took to this descriptor once it accepts clients.
        std::vector<std::string> args = {*xvfb,       "-displayfd", std::to_string(ready[1]),
                                         "-screen",   "0",          "1280x2200x24",
                                         "-nolisten", "tcp",        "-noreset"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv = Pointers(args);
        const int rc = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (rc != 0) {
            _pid = 0;
            _why = "Xvfb did not start";
            close(ready[0]);
            return;
        }
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (number.empty()) {
            _why = "Xvfb named no display within 10 s";
            return;
        }
        _name = ":" + number;
    }

    pid_t _pid = 0;
    std::string _name, _why;
};

// The program's arguments and environment for `mode`, or false with `why` when it cannot run.
// The floor takes only its frame count and screen size of `rest`.
bool Prepare(Program program, Mode mode, const fs::path& data, std::vector<std::string> rest,
             std::vector<std::string>& args, std::vector<std::string>& env, std::string& why) {
    args = {program == Program::Floor ? BT_GL_FLOOR_EXE : BT_BUBBLETRACK_EXE};
    if (mode == Mode::Offscreen) args.push_back("--offscreen");
    if (mode == Mode::Headless) args.push_back("--headless");
    if (program == Program::Floor) std::erase(rest, std::string("--autoplay"));
    args.insert(args.end(), rest.begin(), rest.end());
    if (program == Program::Game) args.insert(args.end(), {"--data-dir", data.string()});
    env.clear();
    if (mode == Mode::Window) {
        const VirtualDisplay& display = VirtualDisplay::Get();
        if (display.Name().empty()) {
            why = display.Why();
            return false;
        }
        env.push_back("DISPLAY=" + display.Name());
    }
    return true;
}

fs::path FreshDataDir() {
    static int run = 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("bt-bench-start-" + std::to_string(getpid()) + "-" + std::to_string(++run));
    std::error_code ec;
    fs::remove_all(dir, ec);
    return dir;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state, Program program, Mode mode) {
    std::vector<std::string> args, env;
    std::string why;
    std::vector<double> times;
    double peak = 0;
    for (auto _ : state) {
        const fs::path data = FreshDataDir();
        if (!Prepare(program, mode, data, {"--frames", "1", "--screen", "1080x1920"}, args, env, why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        const RunResult r = RunOnce(args, env);
        std::error_code ec;
        fs::remove_all(data, ec);
        if (r.firstFrameSeconds < 0) {
            state.SkipWithError("the program showed no frame (no window or offscreen GL context?)");
            break;
        }
        state.SetIterationTime(r.firstFrameSeconds);
        times.push_back(r.firstFrameSeconds * 1000);
        peak = std::max(peak, r.peakMegabytes);
    }
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["min_ms"] = times.front();
    state.counters["peak_MB"] = peak;
}

// Four seconds of the first level with the bot: loading, the level, shots and merges.
void BM_PeakMemory(benchmark::State& state, Program program, Mode mode) {
    std::vector<std::string> args, env;
    std::string why;
    double peak = 0;
    for (auto _ : state) {
        const fs::path data = FreshDataDir();
        if (!Prepare(program, mode, data, {"--frames", "240", "--autoplay", "--screen", "1080x1920"}, args,
                     env, why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = RunOnce(args, env);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::error_code ec;
        fs::remove_all(data, ec);
        if (!r.exitedCleanly) {
            state.SkipWithError("the program failed");
            break;
        }
        peak = std::max(peak, r.peakMegabytes);
    }
    state.counters["peak_MB"] = peak;
}

BENCHMARK_CAPTURE(BM_ProcessStartToFirstFrame, window_1080x1920, Program::Game, Mode::Window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ProcessStartToFirstFrame, offscreen_1080x1920, Program::Game, Mode::Offscreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PeakMemory, window, Program::Game, Mode::Window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PeakMemory, offscreen, Program::Game, Mode::Offscreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PeakMemory, headless, Program::Game, Mode::Headless)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ProcessStartToFirstFrame, floor_window_1080x1920, Program::Floor, Mode::Window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ProcessStartToFirstFrame, floor_offscreen_1080x1920, Program::Floor, Mode::Offscreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PeakMemory, floor_window, Program::Floor, Mode::Window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PeakMemory, floor_offscreen, Program::Floor, Mode::Offscreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
