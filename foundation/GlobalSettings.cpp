#include "foundation/GlobalSettings.h"

#include <mutex>
#include <optional>

#include "engine/platform/AppPaths.h"

namespace Tavrisk::Settings {
namespace {

struct StorageMap {
    std::filesystem::path dataFolder;  // the data folder the map was built for
    std::map<GlobalSettings::StorageLocations, std::filesystem::path> locations;
};

std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
}

std::optional<StorageMap>& Stored() {
    static std::optional<StorageMap> map;
    return map;
}

void MakeFolder(const std::filesystem::path& folder) {
    // Tested on every read, so that a folder removed while the app runs comes back.
    if (!std::filesystem::is_directory(folder)) {
        std::filesystem::create_directories(folder);
    }
}

}  // namespace

std::filesystem::path GlobalSettings::DownloadStorageLocation() {
    return GetLocation(StorageLocations::DOWNLOADS);
}

std::filesystem::path GlobalSettings::ThumbnailDownloadStorageLocation() {
    return GetLocation(StorageLocations::THUMBNAILS);
}

std::filesystem::path GlobalSettings::GetLocation(StorageLocations location) {
    std::lock_guard lock(Mutex());
    const std::filesystem::path path = GetStorageMap().at(location);
    MakeFolder(path);
    return path;
}

const std::map<GlobalSettings::StorageLocations, std::filesystem::path>& GlobalSettings::GetStorageMap() {
    std::lock_guard lock(Mutex());
    const std::filesystem::path dataFolder = Engine::AppPaths::DataFolder();
    std::optional<StorageMap>& stored = Stored();
    // Built once; built anew only when the data folder was moved (a test's temporary folder), so that no path
    // can point into a data folder that is no longer the app's.
    if (!stored || stored->dataFolder != dataFolder) {
        StorageMap map{dataFolder, {}};
        const std::filesystem::path downloads = dataFolder / "Downloads";
        map.locations.emplace(StorageLocations::DOWNLOADS, downloads);
        // Building the thumbnails entry makes the downloads folder, as reading its location would.
        MakeFolder(downloads);
        map.locations.emplace(StorageLocations::THUMBNAILS, downloads / "Thumbnails");
        stored = std::move(map);
    }
    return stored->locations;
}

}  // namespace Tavrisk::Settings
