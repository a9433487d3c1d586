// Atomic whole-file writes: temporary file, fsync, rename, fsync of the folder.
#include "engine/settings/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace eng {

namespace {

// Writes the new contents to a temporary file beside the target and swaps it in by rename only
// once the bytes are flushed. One ok flag carries the outcome through write, fsync, close and
// rename. The first failure sets the error, skips the later steps except close, and leads to the
// unlink.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            // A signal came before any byte was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked: with 10 left and n = 4, the next pass sends the
        // last 6.
        data.remove_prefix(size_t(n));
    }
    return true;
}

// Makes the rename itself durable. Some file systems refuse fsync on folders; the file's
// contents are already safe then, so this is best effort.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path AtomicTempPath(const std::filesystem::path& target) {
    std::filesystem::path tmp = target;
    // Appends to the file name, where /= would add a path component. Staying in the target's
    // folder keeps the rename within one directory.
    tmp += ".tmp";
    return tmp;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view contents, std::string& error) {
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = "cannot create folder " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    const std::filesystem::path tmp = AtomicTempPath(target);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Errno(("cannot create " + tmp.string()).c_str());
        return false;
    }
    bool ok = WriteAll(fd, contents);
    if (!ok) error = Errno(("cannot write " + tmp.string()).c_str());
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = Errno(("cannot flush " + tmp.string()).c_str());
    }
    // Closes even after a failed write, so the descriptor does not leak, but an earlier error
    // keeps its message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Errno(("cannot close " + tmp.string()).c_str());
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = Errno(("cannot rename " + tmp.string() + " to " + target.string()).c_str());
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace eng
