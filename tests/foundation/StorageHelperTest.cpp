/*
 * Checks the folder size sum on real files in a temporary folder, covering nesting, links and
 * paths that cannot be listed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/StorageHelper.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using Tavrisk::Tools::StorageHelper;

namespace {

class StorageHelperTest : public testing::Test {
protected:
    // Creates the missing parent folders first, because opening an ofstream does not create them
    // and the file would silently not be written.
    void Write(const fs::path& relative, std::size_t bytes) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << std::string(bytes, 'x');
    }

    Tavrisk::Testing::TempFolder root_;
};

}  // namespace

TEST_F(StorageHelperTest, SumsFilesAtEveryDepth) {
    EXPECT_EQ(StorageHelper::GetDirectorySize(root_.path()), 0);
    Write("scan/top.vxl", 100);
    Write("scan/a/one", 20);
    Write("scan/a/b/c/deep", 11);
    Write("scan/empty-file", 0);
    fs::create_directories(root_ / "scan" / "empty-folder");
    // 100 + 20 + 11 + 0 = 131; the empty folder adds nothing. From "a" downwards only 20 + 11 = 31
    // remain.
    EXPECT_EQ(StorageHelper::GetDirectorySize(root_ / "scan"), 131);
    EXPECT_EQ(StorageHelper::GetDirectorySize(root_ / "scan" / "a"), 31);
}

TEST_F(StorageHelperTest, FolderLinksAreNotFollowed) {
    Write("scan/file", 7);
    fs::create_directory_symlink(root_ / "scan", root_ / "scan" / "loop");  // would recurse for ever
    fs::create_symlink(root_ / "scan" / "file", root_ / "scan" / "link-to-file");
    fs::create_symlink(root_ / "nowhere", root_ / "scan" / "dangling");
    // 7 bytes for the file and 7 again through the link to it. The folder link and the dangling
    // link add nothing, and the dangling one does not raise an error.
    EXPECT_EQ(StorageHelper::GetDirectorySize(root_ / "scan"), 14);
}

TEST_F(StorageHelperTest, MissingFolderRaisesTheFileSystemError) {
    EXPECT_THROW(StorageHelper::GetDirectorySize(root_ / "missing"), fs::filesystem_error);
    Write("plain-file", 5);
    // A path that exists but is not a folder fails like a missing one; its 5 bytes are not
    // returned as a size.
    EXPECT_THROW(StorageHelper::GetDirectorySize(root_ / "plain-file"), fs::filesystem_error);
}
