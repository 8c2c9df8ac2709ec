#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/StaticState.h"
#include "service/core/ApiEncryption.h"
#include "service/core/Compression.h"
#include "service/core/PackageSettings.h"
#include "support/HostileArchives.h"
#include "support/PhantomScan.h"
#include "support/ScanPackageMaker.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TempFolder.h"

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

    // Every path under `folder` (relative), with its content for files ("<N bytes>" past 4 KiB, so that a
    // failure stays readable), "<dir>" or "<link>" otherwise.
    static std::map<std::string, std::string> Listing(const fs::path& folder) {
        std::map<std::string, std::string> listing;
        for (const auto& item : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(item.path(), folder).string();
            if (item.is_symlink()) {
                listing[name] = "<link>";
            } else if (item.is_directory()) {
                listing[name] = "<dir>";
            } else if (item.file_size() > 4096) {
                listing[name] = "<" + std::to_string(item.file_size()) + " bytes>";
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
    options.nz = 20;  // 24,023 bytes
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

// An entry larger than every buffer on the way (the decrypted window, the compressed input, the inflated
// output), stored and deflated, comes out exact.
TEST_F(CompressionTest, EntriesLargerThanEveryBufferUnpackExactly) {
    PhantomScan::Options options;
    options.nx = 180;
    options.ny = 160;
    options.nz = 100;  // 5.8 MB
    options.noise = true;
    const std::vector<std::uint8_t> vxl = PhantomScan::Bytes(options);
    Unpack(ScanPackageMaker::Zip({{"deflated.vxl", vxl, false}, {"stored.vxl", vxl, true}}));
    EXPECT_EQ(Bytes(ReadAll(target_ / "deflated.vxl")), vxl);
    EXPECT_EQ(Bytes(ReadAll(target_ / "stored.vxl")), vxl);
}

// A write that fails part way through an entry larger than the buffers in flight (here a file-size limit, as
// a full disk would) fails the unpacking as a file-system error naming the file, and leaves nothing of that
// entry behind: no partial file and no temporary one. What came before stays.
TEST_F(CompressionTest, AFailedWriteFailsTheUnpackingAndLeavesNothingOfTheEntry) {
    const std::string big(13 << 20, 'w');  // over three buffers of inflated or stored data
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "deflated");
        fs::remove_all(target_);
        const std::vector<std::uint8_t> zip = ScanPackageMaker::Zip(
            {{"first.vxl", Bytes("harmless"), false}, {"scan.vxl", Bytes(big), stored}});
        const ScanPackageMaker::Package package = ScanPackageMaker::Seal(zip);
        ScanPackageMaker::WriteFile(package_, package);
        struct rlimit small = saved;
        small.rlim_cur = 6 << 20;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        std::string failure = "unpacked";
        try {
            Compression::DecryptDecompressFolder(package_, package.key, package.iv, target_);
        } catch (const fs::filesystem_error& error) {
            failure = std::string(error.what()) + " " + error.path1().string();
        } catch (const std::exception& error) {
            failure = "another failure: " + std::string(error.what());
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_NE(failure.find("Cannot write a file"), std::string::npos) << failure;
        EXPECT_NE(failure.find("scan.vxl"), std::string::npos) << failure;
        EXPECT_EQ(Listing(target_), (std::map<std::string, std::string>{{"first.vxl", "harmless"}}));
    }
    std::signal(SIGXFSZ, previous);
}

// Flips a bit of the CRC-32 that entry `index` (from 0) declares, in its local header and in the central
// directory (14 and 16 bytes in).
void BreakCrc(std::vector<std::uint8_t>& zip, int index) {
    const auto patch = [&](std::uint32_t signature, std::size_t crcAt) {
        int seen = 0;
        for (std::size_t i = 0; i + 4 <= zip.size(); ++i) {
            if (zip[i] == (signature & 0xFF) && zip[i + 1] == ((signature >> 8) & 0xFF) &&
                zip[i + 2] == ((signature >> 16) & 0xFF) && zip[i + 3] == (signature >> 24) &&
                seen++ == index) {
                zip[i + crcAt] ^= 0x01;
                return;
            }
        }
        FAIL() << "no header " << index;
    };
    patch(0x04034b50, 14);
    patch(0x02014b50, 16);
}

// The CRC-32 that an entry declares must match its data, whatever its size and method (an empty stored
// entry was once taken without a look): changed in both headers, the entry is damaged and nothing of it
// stays.
TEST_F(CompressionTest, AnEntryWhoseCrcDoesNotMatchIsDamaged) {
    struct Row {
        const char* label;
        std::string data;
        bool stored;
    };
    const Row rows[] = {{"deflated", std::string(5000, 'c'), false},
                        {"deflated, over two buffers", std::string(9 << 20, 'c'), false},
                        {"stored, over two buffers", std::string(9 << 20, 's'), true},
                        {"deflated, empty", "", false},
                        {"stored, one byte", "x", true},
                        {"stored, empty", "", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove_all(target_);
        std::vector<std::uint8_t> zip = ScanPackageMaker::Zip(
            {{"first.vxl", Bytes("harmless"), false}, {"scan.vxl", Bytes(row.data), row.stored}});
        BreakCrc(zip, 1);
        try {
            Unpack(zip);
            ADD_FAILURE() << "a CRC mismatch was accepted";
        } catch (const ArchiveError& error) {
            // Said by libzip ("CRC error") where it reads the data itself, or by the unpacking.
            const std::string message = error.what();
            EXPECT_NE(message.find("\"scan.vxl\" is damaged: "), std::string::npos) << message;
            EXPECT_NE(message.find("CRC"), std::string::npos) << message;
        }
        EXPECT_EQ(Listing(target_), (std::map<std::string, std::string>{{"first.vxl", "harmless"}}));
    }
}

// Without libzip's consistency checks (which refused the archives above), the unpacking holds each local
// header to the central directory itself: an entry whose two records disagree, or whose data would run into
// the central directory, is damaged, and is not written.
TEST_F(CompressionTest, LocalHeadersThatDisagreeWithTheCentralDirectoryAreDamaged) {
    // Offsets in the second local header: method 8, uncompressed size 22, name 30.
    struct Row {
        const char* label;
        std::size_t at;
        const char* says;
    };
    const Row rows[] = {{"another name", 30, "does not match the central directory"},
                        {"another method", 8, "does not match the central directory"},
                        {"another size", 22, "does not match the central directory"},
                        {"no local header", 0, "has no local header"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove_all(target_);
        std::vector<std::uint8_t> zip = ScanPackageMaker::Zip(
            {{"first.vxl", Bytes("harmless"), false}, {"scan.vxl", Bytes(std::string(300, 's')), true}});
        std::size_t second = 0;
        for (std::size_t i = 1; i + 4 <= zip.size() && second == 0; ++i) {
            if (zip[i] == 0x50 && zip[i + 1] == 0x4b && zip[i + 2] == 0x03 && zip[i + 3] == 0x04) {
                second = i;
            }
        }
        ASSERT_NE(second, 0u);
        zip[second + row.at] ^= 0x01;
        try {
            Unpack(zip);
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find("\"scan.vxl\" is damaged: "), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find(row.says), std::string::npos) << error.what();
        }
        EXPECT_EQ(Listing(target_), (std::map<std::string, std::string>{{"first.vxl", "harmless"}}));
    }
}

// Runs a shell command; false when it fails (or the shell cannot run it).
bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

bool Installed(const std::string& tool) {
    return Shell("command -v " + tool + " > /dev/null 2>&1");
}

// Archives that other tools write, made here by the tools themselves: bsdtar's carry the sizes and CRC in
// data descriptors (and yet the size in the local header too), UT and ux extra fields, and, written to a
// stream, 10,240-byte blocks of padding after the end record; Python's zipfile writing to a stream leaves
// the local sizes zero. Each unpacks to exactly the files it was made of.
TEST_F(CompressionTest, ArchivesWrittenByOtherToolsUnpack) {
    PhantomScan::Options options;
    options.nx = 100;
    options.ny = 80;
    options.nz = 64;  // 1 MB
    options.noise = true;
    const fs::path source = root_ / "source";
    fs::create_directories(source / "sub");
    const std::vector<std::uint8_t> vxl = PhantomScan::Bytes(options);
    WriteAll(source / "scan.vxl", std::string(vxl.begin(), vxl.end()));
    WriteAll(source / "sub" / "note.txt", "a note");
    WriteAll(source / "empty.txt", "");
    const std::map<std::string, std::string> expected = Listing(source);

    const std::string in = "cd '" + source.string() + "' && ";
    const std::string files = " scan.vxl sub empty.txt";
    const std::string out = (root_ / "made.zip").string();
    const std::string python =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for name in ['scan.vxl', 'sub/note.txt', 'empty.txt']:\n"
        "        z.write(name)\n";
    WriteAll(root_ / "zip.py", python);
    struct Row {
        const char* label;
        const char* tool;
        std::string command;
    };
    const Row rows[] = {
        {"bsdtar, deflated, to a stream", "bsdtar",
         in + "bsdtar --format zip -cf -" + files + " | cat > " + out},
        {"bsdtar, deflated, to a file", "bsdtar", in + "bsdtar --format zip -cf " + out + files},
        {"bsdtar, stored, to a stream", "bsdtar",
         in + "bsdtar --format zip --options zip:compression=store -cf -" + files + " | cat > " + out},
        {"bsdtar, stored, to a file", "bsdtar",
         in + "bsdtar --format zip --options zip:compression=store -cf " + out + files},
        {"zipfile, to a stream", "python3",
         in + "python3 " + (root_ / "zip.py").string() + " | cat > " + out},
    };
    int made = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (!Installed(row.tool)) {
            continue;
        }
        fs::remove_all(target_);
        ASSERT_TRUE(Shell(row.command));
        ++made;
        const std::string zip = ReadAll(out);
        Unpack(std::vector<std::uint8_t>(zip.begin(), zip.end()));
        EXPECT_EQ(Listing(target_), expected);
    }
    if (made == 0) {
        GTEST_SKIP() << "neither bsdtar nor python3 is installed";
    }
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

// One row per hostile package: an archive of HostileArchives sealed as a package, or a package path that is
// not a file. Each fails with a message that says what is wrong, writes nothing outside the folder, and
// leaves in it at most the harmless first entry (complete), never a part of the hostile one.
struct HostileCase {
    std::string label;
    // Puts the package (or what stands at its path) in place; returns the key and IV to unpack it with.
    std::function<ScanPackageMaker::Package(const fs::path& package, const std::vector<std::uint8_t>& zip)>
        place;
    std::vector<std::uint8_t> zip;
    bool firstWritten;
    std::string says;  // a part of the error's message
};

std::vector<HostileCase> HostileCases() {
    const auto seal = [](const fs::path& package, const std::vector<std::uint8_t>& zip) {
        ScanPackageMaker::Package sealed = ScanPackageMaker::Seal(zip);
        ScanPackageMaker::WriteFile(package, sealed);
        return sealed;
    };
    // Keys for a path that holds no package.
    const auto keys = [] { return ScanPackageMaker::Seal(Bytes("keys only")); };
    const std::map<std::string, std::string> says = {
        {"damaged entry", "is damaged"},
        {"yields more than declared", "holds more than the 16 bytes it declares"},
        {"bomb declared small", "holds more than the 1024 bytes it declares"},
        {"bomb declared large", "more than the largest unpacked package allowed"},
        {"fake end record in the comment", "central directory is damaged"},
    };
    std::vector<HostileCase> cases;
    for (HostileArchives::Archive& archive : HostileArchives::All()) {
        const auto found = says.find(archive.label);
        cases.push_back({archive.label, seal, std::move(archive.bytes), archive.firstWritten,
                         found != says.end() ? found->second : "is refused"});
    }
    cases.push_back({"FIFO path",
                     [keys](const fs::path& package, const auto&) {
                         ::mkfifo(package.c_str(), 0600);
                         return keys();
                     },
                     {},
                     false,
                     "not a regular file"});
    cases.push_back({"folder path",
                     [keys](const fs::path& package, const auto&) {
                         fs::create_directory(package);
                         return keys();
                     },
                     {},
                     false,
                     "is a folder, not a file"});
    return cases;
}

// The rows' labels, for the test names (building the archives for that would slow every test's start).
const char* const kHostileLabels[] = {"parent folder",
                                      "absolute name",
                                      "climbs after a folder",
                                      "drive name",
                                      "NUL in name",
                                      "very long name",
                                      "damaged entry",
                                      "yields more than declared",
                                      "bomb declared small",
                                      "bomb declared large",
                                      "fake end record in the comment",
                                      "FIFO path",
                                      "folder path"};

class HostileArchiveTest : public CompressionTest, public ::testing::WithParamInterface<int> {};

TEST_P(HostileArchiveTest, FailsSayingWhyAndNothingAppearsOutsideTheFolder) {
    const std::vector<HostileCase> cases = HostileCases();
    ASSERT_EQ(cases.size(), std::size(kHostileLabels));
    const HostileCase& c = cases[static_cast<std::size_t>(GetParam())];
    ASSERT_EQ(c.label, kHostileLabels[GetParam()]);
    WriteAll(parent_ / "neighbour.vxl", "untouched");
    const auto before = Outside();
    ASSERT_FALSE(fs::exists("/abs/evil"));
    const ScanPackageMaker::Package keys = c.place(package_, c.zip);

    Tavrisk::Testing::FifoWatchdog watchdog(package_);
    std::string message;
    try {
        Compression::DecryptDecompressFolder(package_, keys.key, keys.iv, target_);
        ADD_FAILURE() << c.label << ": unpacked without an error";
    } catch (const std::exception& error) {
        message = error.what();
    }
    EXPECT_FALSE(watchdog.Finish()) << c.label << ": the unpacking waited on the path";
    EXPECT_NE(message.find(c.says), std::string::npos) << c.label << ": " << message;
    EXPECT_EQ(Outside(), before) << c.label;
    EXPECT_FALSE(fs::exists("/abs/evil")) << c.label;
    const std::map<std::string, std::string> first{{"first.vxl", "harmless"}};
    EXPECT_EQ(Listing(target_), (c.firstWritten ? first : std::map<std::string, std::string>{})) << c.label;
}

INSTANTIATE_TEST_SUITE_P(All, HostileArchiveTest,
                         ::testing::Range(0, static_cast<int>(std::size(kHostileLabels))),
                         [](const auto& info) {
                             std::string name = kHostileLabels[info.param];
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// Two entries of one name: the later one replaces the file the earlier one wrote.
TEST_F(CompressionTest, ALaterEntryOfTheSameNameReplacesTheEarlier) {
    std::vector<std::uint8_t> zip = Zip({{"scan.vxl", "earlier"}, {"scan.vxm", "later"}});
    HostileArchives::PatchName(zip, "scan.vxm", "scan.vxl");
    Unpack(zip);
    EXPECT_EQ(Listing(target_), (std::map<std::string, std::string>{{"scan.vxl", "later"}}));
}

// An archive of small entries whose declared sizes add up to `total` (each at most 4 GiB - 2).
std::vector<std::uint8_t> Declaring(std::uint64_t total) {
    constexpr std::uint64_t kEach = 0xFFFFFFFEu;
    std::vector<ScanPackageMaker::ZipEntry> entries;
    for (std::uint64_t i = 0; i < (total + kEach - 1) / kEach; ++i) {
        entries.push_back(
            {"big-" + std::to_string(10000 + i) + ".vxl", std::vector<std::uint8_t>(16, 0), false});
    }
    std::vector<std::uint8_t> bytes = ScanPackageMaker::Zip(entries);
    std::uint64_t left = total;
    for (const auto& entry : entries) {
        const std::uint64_t size = std::min(left, kEach);
        HostileArchives::PatchDeclaredSize(bytes, entry.name, static_cast<std::uint32_t>(size));
        left -= size;
    }
    return bytes;
}

// The declared sizes are checked against the setting for the largest unpacked package (by default what the
// largest loadable scan takes, with a little room) and against the free space less a margin (1 % of the file
// system or 64 MiB), before anything is written.
TEST_F(CompressionTest, DeclaredSizesAreCheckedBeforeAnythingIsWritten) {
    using Tavrisk::Settings::PackageSettings;
    const std::vector<std::uint8_t> zip =
        Zip({{"a.vxl", std::string(80, 'a')}, {"b.vxl", std::string(80, 'b')}});
    PackageSettings::MaxUnpackedBytes() = 159;
    EXPECT_THROW(Unpack(zip), Tavrisk::Api::ArchiveTooLarge);
    EXPECT_TRUE(Listing(target_).empty());
    PackageSettings::MaxUnpackedBytes() = 160;
    Unpack(zip);
    EXPECT_EQ(Listing(target_).size(), 2u);
    Engine::StaticState::ResetAll();
    // 2048^3 half floats and a VXL header, and 64 MiB beside them.
    EXPECT_EQ(PackageSettings::MaxUnpackedBytes(), 17'246'978'071u);

    const auto refusal = [&](const std::vector<std::uint8_t>& bytes) {
        try {
            Unpack(bytes);
        } catch (const Tavrisk::Api::ArchiveTooLarge& error) {
            return std::string(error.what());
        } catch (const std::exception& error) {
            return "not refused for its size: " + std::string(error.what());
        }
        return std::string("unpacked");
    };
    // A small package that declares a little more than the largest scan, at the default setting.
    EXPECT_NE(refusal(Declaring(PackageSettings::DefaultMaxUnpackedBytes + 1))
                  .find("more than the largest unpacked package allowed"),
              std::string::npos);

    // More than the file system has free less the margin: 4 KiB less than is free, and 16 MiB more than fits
    // above the margin (room for what others free meanwhile; the margin is 64 MiB at the least).
    struct statvfs space {};
    ASSERT_EQ(::statvfs(target_.c_str(), &space), 0);
    const std::uint64_t free = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    const std::uint64_t margin =
        PackageSettings::FreeSpaceMargin(static_cast<std::uint64_t>(space.f_blocks) * space.f_frsize);
    if (free / 0xFFFFFFFEu > 4000) {
        GTEST_SKIP() << "the file system has more room than a small archive can declare";
    }
    PackageSettings::MaxUnpackedBytes() = UINT64_MAX;
    EXPECT_NE(refusal(Declaring(free - 4096)).find("bytes kept free"), std::string::npos);
    if (free > margin) {
        EXPECT_NE(refusal(Declaring(free - margin + (16u << 20))).find("bytes kept free"), std::string::npos);
    }
    EXPECT_EQ(Listing(target_).size(), 2u);  // what the earlier unpacking wrote, nothing more
    Engine::StaticState::ResetAll();
}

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

    // A wrong key fails the padding check nearly always, before anything is made (not even the folder); the
    // rare key that passes it yields no ZIP archive.
    fs::remove_all(target_);
    try {
        Compression::DecryptDecompressFolder(package_, otherKey, package.iv, target_);
        ADD_FAILURE() << "a wrong key was accepted";
    } catch (const DecryptionError&) {
        EXPECT_FALSE(fs::exists(target_));
    } catch (const ArchiveError&) {
    }
    fs::create_directories(target_);

    const ScanPackageMaker::Package notZip = ScanPackageMaker::Seal(Bytes("plain text, not an archive"));
    ScanPackageMaker::WriteFile(package_, notZip);
    EXPECT_THROW(Compression::DecryptDecompressFolder(package_, notZip.key, notZip.iv, target_),
                 ArchiveError);

    EXPECT_TRUE(Listing(target_).empty());
}

}  // namespace
