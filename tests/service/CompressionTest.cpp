#include "service/core/Compression.h"

#include "service/core/ApiEncryption.h"
#include "support/HostileArchives.h"
#include "support/PhantomScan.h"
#include "support/ScanPackageMaker.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Tavrisk::Api::ArchiveEntryRefused;
using Tavrisk::Api::ArchiveError;
using Tavrisk::Api::Compression;
using Tavrisk::Api::DecryptionError;
using Tavrisk::Support::HostileArchives;
using Tavrisk::Support::PhantomScan;
using Tavrisk::Support::ScanPackageMaker;
using Tavrisk::Testing::ReadAll;
using Tavrisk::Testing::TempFolder;
using Tavrisk::Testing::WriteAll;

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A fresh folder per test: <root>/parent/scan is the scan folder, <root>/parent the folder around it that no
// archive may reach.
class CompressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent_ = root_ / "parent";
        target_ = parent_ / "scan";
        fs::create_directories(target_);
        package_ = root_ / "package";
    }

    // Seals `zip` into a package file and unpacks it into the scan folder.
    void Unpack(const std::vector<std::uint8_t>& zip, std::size_t keyBytes = 32) {
        const ScanPackageMaker::Package package = ScanPackageMaker::Seal(zip, keyBytes);
        ScanPackageMaker::WriteFile(package_, package);
        Compression::DecryptDecompressFolder(package_, package.key, package.iv, target_);
    }

    static std::vector<std::uint8_t> Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<ScanPackageMaker::ZipEntry> zipEntries;
        for (const auto& [name, text] : entries) {
            zipEntries.push_back({name, Bytes(text), false});
        }
        return ScanPackageMaker::Zip(zipEntries);
    }

    // Every path under `folder` (relative), with its content for files, "<dir>" or "<link>" otherwise.
    static std::map<std::string, std::string> Listing(const fs::path& folder) {
        std::map<std::string, std::string> listing;
        for (const auto& item : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(item.path(), folder).string();
            if (item.is_symlink()) {
                listing[name] = "<link>";
            } else if (item.is_directory()) {
                listing[name] = "<dir>";
            } else {
                listing[name] = ReadAll(item.path());
            }
        }
        return listing;
    }

    // The listing of the parent folder without the scan folder's content.
    std::map<std::string, std::string> Outside() const {
        std::map<std::string, std::string> listing = Listing(parent_);
        std::erase_if(listing, [](const auto& item) { return item.first.starts_with("scan/"); });
        return listing;
    }

    TempFolder root_;
    fs::path parent_, target_, package_;
};

TEST_F(CompressionTest, PhantomPackageUnpacksToItsExactBytesForEveryKeySize) {
    PhantomScan::Options options;
    options.nx = 40;
    options.ny = 30;
    options.nz = 20;  // 24,023 bytes: many 4,096-byte chunks and a short last one
    options.noise = true;
    const std::vector<std::uint8_t> vxl = PhantomScan::Bytes(options);
    for (std::size_t keyBytes : {16u, 24u, 32u}) {
        fs::remove_all(target_);
        Unpack(ScanPackageMaker::Zip({{"scan.vxl", vxl, false}}), keyBytes);
        EXPECT_EQ(Listing(target_).size(), 1u) << keyBytes;
        EXPECT_EQ(Bytes(ReadAll(target_ / "scan.vxl")), vxl) << keyBytes;
    }
    EXPECT_TRUE(fs::exists(package_)) << "the caller deletes the package, not the unpacking";
}

TEST_F(CompressionTest, NestedFoldersAreMadeAndFolderEntriesWriteNothing) {
    Unpack(
        Zip({{"top/", ""}, {"top/mid/deep/", ""}, {"top/mid/deep/file.vxl", "deep"}, {"side.vxl", "side"}}));
    EXPECT_EQ(Listing(target_), (std::map<std::string, std::string>{{"side.vxl", "side"},
                                                                    {"top", "<dir>"},
                                                                    {"top/mid", "<dir>"},
                                                                    {"top/mid/deep", "<dir>"},
                                                                    {"top/mid/deep/file.vxl", "deep"}}));
}

TEST_F(CompressionTest, ArchiveOfOnlyFolderEntriesSucceedsAndWritesNothing) {
    Unpack(Zip({{"a/", ""}, {"a/b/", ""}, {"c/", ""}}));
    EXPECT_TRUE(Listing(target_).empty());
}

TEST_F(CompressionTest, ExistingFileIsReplaced) {
    WriteAll(target_ / "scan.vxl", "an older and much longer content");
    Unpack(Zip({{"scan.vxl", "new"}}));
    EXPECT_EQ(Listing(target_), (std::map<std::string, std::string>{{"scan.vxl", "new"}}));
}

TEST_F(CompressionTest, ParentComponentThatStaysInsideIsWrittenInside) {
    Unpack(Zip({{"a/../b.vxl", "inside"}, {"./c/./d.vxl", "dotted"}, {"e\\f.vxl", "backslash"}}));
    EXPECT_EQ(Listing(target_), (std::map<std::string, std::string>{{"b.vxl", "inside"},
                                                                    {"c", "<dir>"},
                                                                    {"c/d.vxl", "dotted"},
                                                                    {"e", "<dir>"},
                                                                    {"e/f.vxl", "backslash"}}));
}

class HostileArchiveTest : public CompressionTest, public ::testing::WithParamInterface<int> {};

TEST_P(HostileArchiveTest, FailsAndNothingAppearsOutsideTheFolder) {
    const HostileArchives::Archive archive = HostileArchives::All()[static_cast<std::size_t>(GetParam())];
    WriteAll(parent_ / "neighbour.vxl", "untouched");
    const auto before = Outside();
    ASSERT_FALSE(fs::exists("/abs/evil"));

    try {
        Unpack(archive.bytes);
        ADD_FAILURE() << archive.label << ": unpacked without an error";
    } catch (const ArchiveEntryRefused& error) {
        EXPECT_NE(archive.label, "damaged entry") << error.what();
    } catch (const ArchiveError& error) {
        EXPECT_EQ(archive.label, "damaged entry") << error.what();
    }

    EXPECT_EQ(Outside(), before) << archive.label;
    EXPECT_FALSE(fs::exists("/abs/evil")) << archive.label;
    // The entry before the hostile one was written; the hostile one left nothing, not even a partial file.
    EXPECT_EQ(Listing(target_), (std::map<std::string, std::string>{{"first.vxl", "harmless"}}))
        << archive.label;
}

INSTANTIATE_TEST_SUITE_P(All, HostileArchiveTest,
                         ::testing::Range(0, static_cast<int>(HostileArchives::All().size())),
                         [](const auto& info) {
                             std::string name =
                                 HostileArchives::All()[static_cast<std::size_t>(info.param)].label;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST_F(CompressionTest, LinkToAFolderOutsideIsNeverFollowed) {
    fs::create_directory(parent_ / "outside");
    fs::create_directory_symlink(parent_ / "outside", target_ / "link");
    EXPECT_THROW(Unpack(Zip({{"link/evil.vxl", "evil"}})), ArchiveEntryRefused);
    EXPECT_TRUE(fs::is_empty(parent_ / "outside"));
}

TEST_F(CompressionTest, LinkInPlaceOfAFileIsReplacedNotWrittenThrough) {
    WriteAll(parent_ / "outside.vxl", "keep");
    fs::create_symlink(parent_ / "outside.vxl", target_ / "scan.vxl");
    Unpack(Zip({{"scan.vxl", "new"}}));
    EXPECT_FALSE(fs::is_symlink(target_ / "scan.vxl"));
    EXPECT_EQ(ReadAll(target_ / "scan.vxl"), "new");
    EXPECT_EQ(ReadAll(parent_ / "outside.vxl"), "keep");
}

TEST_F(CompressionTest, BadPackagesFailWithTheirOwnErrors) {
    const std::vector<std::uint8_t> zip = Zip({{"scan.vxl", "data"}});
    const ScanPackageMaker::Package package = ScanPackageMaker::Seal(zip);
    ScanPackageMaker::WriteFile(package_, package);

    const std::string otherKey = Tavrisk::Api::Encryption::ToBase64(std::vector<std::uint8_t>(32, 0x5A));
    const std::string twentyBytes = Tavrisk::Api::Encryption::ToBase64(std::vector<std::uint8_t>(20, 1));
    EXPECT_THROW(Compression::DecryptDecompressFolder(package_, twentyBytes, package.iv, target_),
                 std::invalid_argument);
    EXPECT_THROW(Compression::DecryptDecompressFolder(package_, "no Base64", package.iv, target_),
                 std::invalid_argument);
    EXPECT_THROW(Compression::DecryptDecompressFolder(parent_ / "missing", package.key, package.iv, target_),
                 fs::filesystem_error);

    // A wrong key fails the padding check nearly always; the rare key that passes it yields no ZIP archive.
    try {
        Compression::DecryptDecompressFolder(package_, otherKey, package.iv, target_);
        ADD_FAILURE() << "a wrong key was accepted";
    } catch (const DecryptionError&) {
    } catch (const ArchiveError&) {
    }

    const ScanPackageMaker::Package notZip = ScanPackageMaker::Seal(Bytes("plain text, not an archive"));
    ScanPackageMaker::WriteFile(package_, notZip);
    EXPECT_THROW(Compression::DecryptDecompressFolder(package_, notZip.key, notZip.iv, target_),
                 ArchiveError);

    EXPECT_TRUE(Listing(target_).empty());
}

}  // namespace
