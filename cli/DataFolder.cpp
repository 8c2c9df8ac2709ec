/*
 * Points the app's data folder at a given or fresh temporary folder, and on destruction undoes
 * only the temporary case.
 */
#include "cli/DataFolder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "engine/platform/AppPaths.h"

namespace Tavrisk::Cli {

DataFolder::DataFolder(const std::optional<std::filesystem::path>& folder, bool temporary) {
    if (folder) {
        Engine::AppPaths::SetDataFolder(*folder);
        return;
    }
    if (!temporary)
        return;
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrisk-demo-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "no temporary data folder");
    temporary_ = pattern;
    Engine::AppPaths::SetDataFolder(temporary_);
}

DataFolder::~DataFolder() {
    if (temporary_.empty())
        return;
    Engine::AppPaths::SetDataFolder({});
    // With an error code, remove_all reports failure without throwing from the destructor.
    std::error_code error;
    std::filesystem::remove_all(temporary_, error);
}

}  // namespace Tavrisk::Cli
