/*
 * Exercises the static preference store against a real JSON file in a temporary data folder. Tests
 * write through the setters or plant file text with WriteAll, then read back through the getters
 * or parse the file themselves. The store answers from a cache that outlives a test body, and
 * Reload only drops that cache, so the next access is what reads the disk. A test that wants to
 * prove something reached the file must therefore reload, or look at the file, before it checks.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/platform/Preferences.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Engine::Preferences;

using Tavrisk::Testing::ReadAll;
using Tavrisk::Testing::TempFolder;
using Tavrisk::Testing::WriteAll;

// Each case starts with a fresh data folder and nothing cached.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is chosen before the cache is dropped, so the first access in the test loads
        // from the temporary folder.
        root_.UseAsDataFolder();
        Preferences::Reload();
    }
    // Runs while root_ still exists, and keeps this test's values from staying cached in the
    // static store.
    void TearDown() override { Preferences::Reload(); }
    fs::path File() const { return root_ / "preferences.json"; }

    TempFolder root_;
};

TEST_F(PreferencesTest, ValuesSurviveAReloadAndTheFileIsOwnerOnlyJson) {
    Preferences::SetString("Email", "user@example.org");
    Preferences::SetInt("RememberMe", 1);
    Preferences::SetInt("Negative", -42);

    // Without this the getters could answer from the cache and prove nothing about the file.
    Preferences::Reload();

    EXPECT_EQ(Preferences::GetString("Email"), "user@example.org");
    EXPECT_EQ(Preferences::GetInt("RememberMe"), 1);
    EXPECT_EQ(Preferences::GetInt("Negative"), -42);
    // Comparing parsed JSON ignores key order and spacing but not types: a 1 stored as "1" would
    // fail.
    EXPECT_EQ(nlohmann::json::parse(ReadAll(File())),
              (nlohmann::json{{"Email", "user@example.org"}, {"RememberMe", 1}, {"Negative", -42}}));
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    // The mask drops the file type bits, leaving only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the file itself: the temporary files were renamed into place.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_.path()), fs::directory_iterator()), 1);
}

TEST_F(PreferencesTest, IntsAndStringsAreKeptApart) {
    Preferences::SetString("text", "5");
    Preferences::SetInt("number", 5);

    // The text "5" is not converted: a getter of the wrong kind returns its default.
    EXPECT_EQ(Preferences::GetInt("text", -1), -1);
    EXPECT_EQ(Preferences::GetString("number", "none"), "none");
    EXPECT_EQ(Preferences::GetString("missing", "none"), "none");
    EXPECT_EQ(Preferences::GetInt("missing", 9), 9);
    EXPECT_EQ(Preferences::GetString("missing"), "");
    EXPECT_EQ(Preferences::GetInt("missing"), 0);

    // Setting the other kind replaces the value and its kind.
    Preferences::SetInt("text", 3);
    Preferences::SetString("number", "three");
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("text"), 3);
    EXPECT_EQ(Preferences::GetString("text", "none"), "none");
    EXPECT_EQ(Preferences::GetString("number"), "three");
    EXPECT_EQ(Preferences::GetInt("number", -1), -1);
}

TEST_F(PreferencesTest, StoredValuesOfOtherShapesReadAsTheDefault) {
    // No Reload is needed, because SetUp left nothing cached and the first getter below loads this
    // text.
    WriteAll(File(),
             R"({"big": 3000000000, "small": -3000000000, "real": 1.5, "flag": true, "max": 2147483647,
                         "min": -2147483648, "list": ["a"]})");
    EXPECT_EQ(Preferences::GetInt("max"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(Preferences::GetInt("min"), -2147483647 - 1);
    for (const char* key : {"big", "small", "real", "flag", "list"}) {
        SCOPED_TRACE(key);
        // Presence does not depend on type: the key exists even though both getters fall back to
        // their defaults.
        EXPECT_TRUE(Preferences::HasKey(key));
        EXPECT_EQ(Preferences::GetInt(key, 77), 77);
        EXPECT_EQ(Preferences::GetString(key, "d"), "d");
    }
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAllAreSaved) {
    Preferences::SetString("a", "1");
    Preferences::SetInt("b", 2);
    Preferences::SetString("c", "3");

    Preferences::DeleteKey("a");
    // Deleting an absent key must leave "b" and "c" alone.
    Preferences::DeleteKey("never-there");
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_TRUE(Preferences::HasKey("b"));
    EXPECT_TRUE(Preferences::HasKey("c"));
    EXPECT_EQ(Preferences::GetString("a", "gone"), "gone");

    Preferences::DeleteAll();
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("b"));
    EXPECT_FALSE(Preferences::HasKey("c"));
    // An emptied store is saved as an empty JSON object, so the file still parses.
    EXPECT_EQ(nlohmann::json::parse(ReadAll(File())), nlohmann::json::object());
}

TEST_F(PreferencesTest, MissingFileReadsAsEmptyWithoutALogLine) {
    // Capturing starts before the first access, since that is when loading would log.
    Engine::Log::Capture log;
    EXPECT_FALSE(Preferences::HasKey("Email"));
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferencesTest, DamagedFileReadsAsEmptyAndIsLeftAloneUntilTheNextWrite) {
    // The second and third samples are valid JSON but still count as damaged, because the top
    // level must be an object.
    const std::string damaged[] = {"{\"Email\": \"trunc", "[\"Email\"]", "\"text\"", "", "\x89PNG"};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        WriteAll(File(), text);
        // Drops the "Fresh" value cached by the previous round, so the new text is really loaded.
        Preferences::Reload();
        Engine::Log::Quiet quiet;
        Engine::Log::Capture log;

        EXPECT_FALSE(Preferences::HasKey("Email"));
        EXPECT_EQ(Preferences::GetString("Email", "d"), "d");
        // One line for two reads: the damage is reported on loading, and the second read uses the
        // empty cache.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Preferences file is damaged; starting empty"});
        EXPECT_EQ(ReadAll(File()), text);

        Preferences::SetInt("Fresh", 1);
        EXPECT_EQ(nlohmann::json::parse(ReadAll(File())), (nlohmann::json{{"Fresh", 1}}));
    }
}

TEST_F(PreferencesTest, ResetDropsTheCacheAndADataFolderChangeReadsItsOwnFile) {
    Preferences::SetString("where", "first");
    WriteAll(File(), R"({"where": "changed on disk"})");
    EXPECT_EQ(Preferences::GetString("where"), "first");  // cached

    Engine::StaticState::ResetAll();
    EXPECT_EQ(Preferences::GetString("where"), "changed on disk");

    // There is no Reload here, so the store itself has to notice that the folder changed.
    root_.UseAsDataFolder("second");
    EXPECT_FALSE(Preferences::HasKey("where"));
    Preferences::SetString("where", "second");
    root_.UseAsDataFolder();
    // Getting the first folder's value back also shows that "second" was written to the other
    // file.
    EXPECT_EQ(Preferences::GetString("where"), "changed on disk");
}

}  // namespace
