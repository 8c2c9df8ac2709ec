/*
 * Fills a uniquely named temporary file, flushes it to disk and renames it over the target,
 * turning a failed system call into an exception through Fail.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace Engine::AtomicFile {
namespace {
[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}
}  // namespace

void Write(const std::filesystem::path& file, std::string_view content, const char* what) {
    // In the target's own folder, because rename cannot cross file systems. mkstemp overwrites the
    // X's in place, so temp holds the real name afterwards.
    std::string temp = (file.parent_path() / (file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());  // mode 0600
    if (fd < 0) {
        Fail(what, temp, errno);
    }
    // Takes the error by value, before close and unlink can change errno.
    auto abandon = [&](int error, bool open) {
        if (open) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        Fail(what, temp, error);
    };
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            abandon(errno, true);
        }
        written += static_cast<std::size_t>(n);
    }
    // Must come before the rename, or a crash could leave the final name on incomplete content.
    if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) {
        abandon(errno, true);
    }
    if (::close(fd) != 0) {
        abandon(errno, false);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail(what, file, error);
    }
}

}  // namespace Engine::AtomicFile
