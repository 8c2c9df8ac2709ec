// StorageHelper: sizes of local folders (whether a scan's folder holds a download).
//
// Stateless: any thread.
#pragma once

#include <cstdint>
#include <filesystem>

namespace Tavrisk::Tools {

class StorageHelper {
public:
    // Total bytes of all files in `directory` and in its sub-folders at any depth. A link to a file counts
    // with the file's size; links to folders are not followed, so a link cycle cannot loop. Throws
    // std::filesystem::filesystem_error for a missing or unreadable folder.
    static std::int64_t GetDirectorySize(const std::filesystem::path& directory);
};

}  // namespace Tavrisk::Tools
