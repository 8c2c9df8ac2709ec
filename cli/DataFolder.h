// DataFolder: the app data folder of one run of `tavrisk demo` or `tavrisk app`: the folder given, or
// (when asked for) a fresh temporary folder that goes with the run. Main thread only.
#pragma once

#include <filesystem>
#include <optional>

namespace Tavrisk::Cli {

class DataFolder {
public:
    // `folder` given: it becomes the app's data folder. Otherwise, with `temporary`, a fresh folder does
    // (removed again with this object); without, the app's default folder stays.
    explicit DataFolder(const std::optional<std::filesystem::path>& folder, bool temporary = true);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

private:
    std::filesystem::path temporary_;
};

}  // namespace Tavrisk::Cli
