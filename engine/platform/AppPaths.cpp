#include "engine/platform/AppPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace Engine {
namespace {

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

std::filesystem::path& Override() {
    static std::filesystem::path p;
    return p;
}

// Absolute, without a trailing separator, so that the folder's own mode is what gets set and a later change
// of the working folder does not move it.
std::filesystem::path Normalised(const std::filesystem::path& folder) {
    std::filesystem::path p = std::filesystem::absolute(folder).lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) {
        p = p.parent_path();
    }
    return p;
}

std::filesystem::path DefaultFolder() {
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return Normalised(std::filesystem::path(xdg) / "tavrisk");
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        throw std::runtime_error("App data folder: neither XDG_DATA_HOME nor HOME is set");
    }
    return Normalised(std::filesystem::path(home) / ".local" / "share" / "tavrisk");
}

// Makes the folder and any missing parents. The folder itself is made owner-only at once (mkdir with 0700,
// then chmod, so the umask cannot widen or narrow it); a folder that already exists keeps the mode its owner
// gave it.
void Ensure(const std::filesystem::path& folder) {
    if (std::filesystem::is_directory(folder)) {
        return;
    }
    if (folder.has_parent_path()) {
        std::filesystem::create_directories(folder.parent_path());
    }
    if (::mkdir(folder.c_str(), 0700) == 0) {
        if (::chmod(folder.c_str(), 0700) != 0) {
            throw std::filesystem::filesystem_error("Cannot restrict the app data folder", folder,
                                                    std::error_code(errno, std::generic_category()));
        }
        return;
    }
    const int error = errno;
    if (error == EEXIST && std::filesystem::is_directory(folder)) {
        return;  // made by another thread or process in the meantime
    }
    throw std::filesystem::filesystem_error("Cannot create the app data folder", folder,
                                            std::error_code(error, std::generic_category()));
}

}  // namespace

std::filesystem::path AppPaths::DataFolder() {
    std::lock_guard lock(Mutex());
    std::filesystem::path folder = Override().empty() ? DefaultFolder() : Override();
    Ensure(folder);
    return folder;
}

void AppPaths::SetDataFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(Mutex());
    Override() = folder.empty() ? std::filesystem::path() : Normalised(folder);
}

}  // namespace Engine
