#include "foundation/GlobalSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AppPaths.h"

namespace fs = std::filesystem;
using Tavrisk::Settings::GlobalSettings;

namespace {

// A fresh data folder for each test.
class GlobalSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavrisk-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        data_ = root_ / "data";
        Engine::AppPaths::SetDataFolder(data_);
    }
    void TearDown() override {
        Engine::AppPaths::SetDataFolder({});
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_;
    fs::path data_;
};

}  // namespace

TEST_F(GlobalSettingsTest, FirstThumbnailsReadMakesBothFolders) {
    ASSERT_FALSE(fs::exists(data_ / "Downloads"));
    const fs::path thumbnails = GlobalSettings::ThumbnailDownloadStorageLocation();
    EXPECT_EQ(thumbnails, data_ / "Downloads" / "Thumbnails");
    EXPECT_TRUE(fs::is_directory(data_ / "Downloads"));
    EXPECT_TRUE(fs::is_directory(thumbnails));
    EXPECT_EQ(GlobalSettings::DownloadStorageLocation(), data_ / "Downloads");
}

TEST_F(GlobalSettingsTest, DeletedFoldersAreMadeAgainAtTheNextRead) {
    const fs::path downloads = GlobalSettings::DownloadStorageLocation();
    ASSERT_TRUE(fs::is_directory(downloads));
    fs::remove_all(downloads);
    EXPECT_EQ(GlobalSettings::DownloadStorageLocation(), downloads);
    EXPECT_TRUE(fs::is_directory(downloads));

    fs::remove_all(downloads);
    // The thumbnails folder comes back together with the folder it lies in.
    EXPECT_TRUE(fs::is_directory(GlobalSettings::ThumbnailDownloadStorageLocation()));
}

TEST_F(GlobalSettingsTest, FoldersFollowAMovedDataFolder) {
    ASSERT_EQ(GlobalSettings::DownloadStorageLocation(), data_ / "Downloads");
    const fs::path other = root_ / "other";
    Engine::AppPaths::SetDataFolder(other);
    EXPECT_EQ(GlobalSettings::DownloadStorageLocation(), other / "Downloads");
    EXPECT_EQ(GlobalSettings::ThumbnailDownloadStorageLocation(), other / "Downloads" / "Thumbnails");
    EXPECT_TRUE(fs::is_directory(other / "Downloads" / "Thumbnails"));
}

TEST_F(GlobalSettingsTest, FolderThatCannotBeMadeRaisesTheFileSystemError) {
    fs::create_directories(data_);
    std::ofstream(data_ / "Downloads") << "a file where the folder belongs";
    EXPECT_THROW(GlobalSettings::DownloadStorageLocation(), fs::filesystem_error);
    EXPECT_THROW(GlobalSettings::ThumbnailDownloadStorageLocation(), fs::filesystem_error);
    // Once the way is clear, the folders are made.
    fs::remove(data_ / "Downloads");
    EXPECT_TRUE(fs::is_directory(GlobalSettings::ThumbnailDownloadStorageLocation()));
}
