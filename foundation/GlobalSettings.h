// GlobalSettings: the local folders where downloaded scans and their thumbnails are kept.
//
// "Downloads" lies in the app's data folder (Engine::AppPaths::DataFolder()) and "Thumbnails" inside it; each
// scan has its folder `Downloads/<id>/` and its thumbnail `Downloads/Thumbnails/<id>`. Asking for a folder
// creates it (with any missing parents) when it does not exist, so a folder deleted while the app runs is
// made again at the next read; a folder that cannot be made raises std::filesystem::filesystem_error. Read
// from the main thread as a rule; the reads are locked, so a worker may read them too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

namespace Tavrisk::Settings {

class GlobalSettings {
public:
    enum class StorageLocations : std::int32_t {
        DOWNLOADS = 0,
        THUMBNAILS = 1,
    };

    // The downloads folder; it exists when this returns.
    static std::filesystem::path DownloadStorageLocation();
    // The thumbnails folder inside the downloads folder; both exist when this returns.
    static std::filesystem::path ThumbnailDownloadStorageLocation();

private:
    static std::filesystem::path GetLocation(StorageLocations location);
    static const std::map<StorageLocations, std::filesystem::path>& GetStorageMap();
};

}  // namespace Tavrisk::Settings
