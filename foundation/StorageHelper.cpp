#include "foundation/StorageHelper.h"

namespace Tavrisk::Tools {

std::int64_t StorageHelper::GetDirectorySize(const std::filesystem::path& directory) {
    std::int64_t total = 0;
    // The iterator throws for a missing folder, as a size of nothing would hide the fault.
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            total += static_cast<std::int64_t>(entry.file_size());
        }
    }
    return total;
}

}  // namespace Tavrisk::Tools
