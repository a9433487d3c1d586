// ReadRegularFile: open without blocking, check what was opened, read to the bound.
#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

namespace eng {

bool ReadRegularFile(const std::filesystem::path& file, std::string& out, std::string& error,
                     std::uintmax_t maxBytes) {
    out.clear();
    // Non-blocking, so that opening a FIFO returns at once; what was opened is then checked
    // on the descriptor itself, not on a name that may have changed in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = std::string("cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        ok = false;
        error = "is not a regular file";
    } else if (std::uintmax_t(st.st_size) > maxBytes) {
        ok = false;
        error = "is too large (" + std::to_string(st.st_size) + " bytes; at most " +
                std::to_string(maxBytes) + ")";
    }
    if (ok) {
        out.resize(size_t(st.st_size));
        size_t got = 0;
        // A file that grows while it is read is cut at the bound; one that shrinks ends early.
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                error = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += size_t(n);
        }
        out.resize(got);
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

std::shared_ptr<const std::string> ReadSharedFile(const std::filesystem::path& file, std::string& error,
                                                  std::uintmax_t maxBytes) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const std::string>> held;
    // The same file as it stands now: a file changed since is read afresh.
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
    std::string key = (ec ? file : canonical).string();
    const auto size = std::filesystem::file_size(file, ec);
    key.push_back('|');
    key += std::to_string(ec ? 0ull : static_cast<unsigned long long>(size));
    const auto written = std::filesystem::last_write_time(file, ec);
    key.push_back('|');
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch());
    key += std::to_string(ec ? 0ll : static_cast<long long>(nanoseconds.count()));
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(held, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = held.find(key); it != held.end())
        if (auto bytes = it->second.lock(); bytes && bytes->size() <= maxBytes) return bytes;
    auto bytes = std::make_shared<std::string>();
    if (!ReadRegularFile(file, *bytes, error, maxBytes)) return nullptr;
    held[key] = bytes;
    return bytes;
}

}  // namespace eng
