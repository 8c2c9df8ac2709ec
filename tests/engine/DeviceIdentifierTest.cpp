#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/DeviceIdentifier.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

using Tavrisk::Testing::ReadAll;
using Tavrisk::Testing::WriteAll;

bool IsIdentifier(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Two data folders, so a test can leave one and come back: the cache holds one folder's value, so coming back
// reads the file again, as a new run of the app would.
class DeviceIdentifierTest : public ::testing::Test {
protected:
    void SetUp() override { UseFolder("a"); }
    void UseFolder(const std::string& name) { root_.UseAsDataFolder(name); }
    fs::path File(const std::string& name) const { return root_ / name / "device-id"; }

    Tavrisk::Testing::TempFolder root_;
};

TEST_F(DeviceIdentifierTest, MadeOnceAsOwnerOnlyHexFileAndStableAcrossARestart) {
    Engine::Log::Capture log;
    const std::string id = Engine::DeviceIdentifier::Get();

    EXPECT_TRUE(IsIdentifier(id)) << id;
    EXPECT_EQ(ReadAll(File("a")), id);
    struct stat st {};
    ASSERT_EQ(::stat(File("a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Engine::DeviceIdentifier::Get(), id);

    UseFolder("b");
    const std::string other = Engine::DeviceIdentifier::Get();
    EXPECT_TRUE(IsIdentifier(other));
    EXPECT_NE(other, id);

    UseFolder("a");
    EXPECT_EQ(Engine::DeviceIdentifier::Get(), id);
    // No temporary file is left behind, and the value never reaches the log.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "a"), fs::directory_iterator()), 1);
    EXPECT_FALSE(log.Contains(id));
    EXPECT_FALSE(log.Contains(other));
}

TEST_F(DeviceIdentifierTest, ReadsAValidStoredValueBack) {
    const std::string stored = "0123456789abcdef0123456789abcdef";
    fs::create_directories(root_ / "a");
    WriteAll(File("a"), stored);
    EXPECT_EQ(Engine::DeviceIdentifier::Get(), stored);
}

TEST_F(DeviceIdentifierTest, ReplacesAFileThatIsNotExactly32LowerCaseHexDigits) {
    const std::string valid = "0123456789abcdef0123456789abcdef";
    const std::string damaged[] = {
        "",
        "0123456789abcdef0123456789abcde",     // 31 digits
        "0123456789abcdef0123456789abcdef0",   // 33 digits
        "0123456789abcdef0123456789abcdef\n",  // trailing content
        "0123456789ABCDEF0123456789ABCDEF",    // upper case
        "0123456789abcdef0123456789abcdeg",    // not a hex digit
    };
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        SCOPED_TRACE(i);
        const std::string name = "d" + std::to_string(i);
        fs::create_directories(root_ / name);
        WriteAll(File(name), damaged[i]);
        UseFolder(name);

        const std::string id = Engine::DeviceIdentifier::Get();
        EXPECT_TRUE(IsIdentifier(id)) << id;
        EXPECT_NE(id, valid);
        EXPECT_EQ(ReadAll(File(name)), id);
    }
}

}  // namespace
