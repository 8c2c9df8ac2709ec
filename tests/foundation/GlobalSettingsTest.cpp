/*
 * Checks where the download and thumbnail folders lie and that reading a location also creates its
 * folder. Each test gets its own temporary data folder, set before the first read. The tests then
 * delete, move or block the folders to show that the locations are worked out and the folders made
 * at each read, not once per process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/GlobalSettings.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using Tavrisk::Settings::GlobalSettings;

namespace {

// A fresh data folder for each test.
class GlobalSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        data_ = root_ / "data";
        // The settings are read through static functions, so the folder is redirected globally and
        // not passed in.
        root_.UseAsDataFolder("data");
    }

    Tavrisk::Testing::TempFolder root_;
    fs::path data_;
};

}  // namespace

TEST_F(GlobalSettingsTest, FirstThumbnailsReadMakesBothFolders) {
    // Proves that the folders come from the read below and not from the setup.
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
    // The path is the same as before; a result remembered without looking at the disk would leave
    // the folder missing.
    EXPECT_EQ(GlobalSettings::DownloadStorageLocation(), downloads);
    EXPECT_TRUE(fs::is_directory(downloads));

    fs::remove_all(downloads);
    // The thumbnails folder comes back together with the folder it lies in.
    EXPECT_TRUE(fs::is_directory(GlobalSettings::ThumbnailDownloadStorageLocation()));
}

TEST_F(GlobalSettingsTest, FoldersFollowAMovedDataFolder) {
    ASSERT_EQ(GlobalSettings::DownloadStorageLocation(), data_ / "Downloads");
    const fs::path other = root_ / "other";
    root_.UseAsDataFolder("other");
    // A path cached at the first read would still point below the old data folder.
    EXPECT_EQ(GlobalSettings::DownloadStorageLocation(), other / "Downloads");
    EXPECT_EQ(GlobalSettings::ThumbnailDownloadStorageLocation(), other / "Downloads" / "Thumbnails");
    EXPECT_TRUE(fs::is_directory(other / "Downloads" / "Thumbnails"));
}

TEST_F(GlobalSettingsTest, FolderThatCannotBeMadeRaisesTheFileSystemError) {
    fs::create_directories(data_);
    // The unnamed stream is closed at the end of this statement, so a plain file now occupies the
    // folder's name. The thumbnails read fails too, because its parent cannot be made.
    std::ofstream(data_ / "Downloads") << "a file where the folder belongs";
    EXPECT_THROW(GlobalSettings::DownloadStorageLocation(), fs::filesystem_error);
    EXPECT_THROW(GlobalSettings::ThumbnailDownloadStorageLocation(), fs::filesystem_error);
    // Once the way is clear, the folders are made.
    fs::remove(data_ / "Downloads");
    EXPECT_TRUE(fs::is_directory(GlobalSettings::ThumbnailDownloadStorageLocation()));
}
