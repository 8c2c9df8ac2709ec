// AppPaths: the app's persistent data folder.
//
// `$XDG_DATA_HOME/tavrisk`, or `~/.local/share/tavrisk`, unless overridden (by `--data-dir`, or by tests with
// a temporary folder). The folder is created, owner-only, when first asked for. Any thread; override it
// before work starts.
#pragma once

#include <filesystem>

namespace Engine {

class AppPaths {
public:
    static std::filesystem::path DataFolder();
    // Overrides the folder; an empty path restores the default.
    static void SetDataFolder(const std::filesystem::path& folder);
};

}  // namespace Engine
