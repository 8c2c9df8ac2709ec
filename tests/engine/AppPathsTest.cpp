/*
 * Checks where the application's data folder is placed and that asking for it creates it with
 * owner-only access. The choice depends on process-wide state: an override set in code, then two
 * environment variables. Each test therefore points the variables into a temporary folder, and the
 * fixture restores them and clears the override afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/AppPaths.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Restores an environment variable when the test ends.
class EnvVar {
public:
    // An empty optional records that the variable was not set, so the destructor can tell that
    // apart from an empty value and unset it again. Only the name's pointer is kept, so the name
    // must outlive this object; the fixture passes literals.
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) {
            saved_ = v;
        }
    }
    ~EnvVar() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    void Set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }
    void Unset() { ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails,
// the zeroed struct makes the result 0.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class AppPathsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::AppPaths::SetDataFolder({}); }
    void TearDown() override { Engine::AppPaths::SetDataFolder({}); }

    // Declared first, so it is destroyed last: the variables get their old values back before the
    // folder they pointed into goes away.
    Tavrisk::Testing::TempFolder root_;
    EnvVar xdg_{"XDG_DATA_HOME"};
    EnvVar home_{"HOME"};
};

TEST_F(AppPathsTest, UsesAbsoluteXdgDataHomeAndCreatesItOwnerOnly) {
    xdg_.Set((root_ / "xdg").string());
    home_.Set((root_ / "home").string());

    const fs::path folder = Engine::AppPaths::DataFolder();

    EXPECT_EQ(folder, root_ / "xdg" / "tavrisk");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_FALSE(fs::exists(root_ / "home"));
}

TEST_F(AppPathsTest, FallsBackToHomeWhenXdgDataHomeIsUnsetOrRelative) {
    home_.Set((root_ / "home").string());
    const fs::path expected = root_ / "home" / ".local" / "share" / "tavrisk";

    // The cast gives all three entries the type const char*, which the list needs to be deduced.
    // Null stands for an unset variable; a relative path and an empty string must fall back the
    // same way.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/data", ""}) {
        SCOPED_TRACE(xdg ? xdg : "(unset)");
        if (xdg) {
            xdg_.Set(xdg);
        } else {
            xdg_.Unset();
        }
        const fs::path folder = Engine::AppPaths::DataFolder();
        EXPECT_EQ(folder, expected);
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(Mode(folder), 0700u);
    }
}

TEST_F(AppPathsTest, OverrideWinsUntilClearedAndIsCreatedWithParents) {
    xdg_.Set((root_ / "xdg").string());
    const fs::path chosen = root_ / "a" / "b" / "data";

    Engine::AppPaths::SetDataFolder(chosen.string() + "/");  // a trailing separator names the same folder
    EXPECT_EQ(Engine::AppPaths::DataFolder(), chosen);
    EXPECT_TRUE(fs::is_directory(chosen));
    EXPECT_EQ(Mode(chosen), 0700u);
    EXPECT_FALSE(fs::exists(root_ / "xdg"));

    Engine::AppPaths::SetDataFolder({});
    EXPECT_EQ(Engine::AppPaths::DataFolder(), root_ / "xdg" / "tavrisk");
}

TEST_F(AppPathsTest, FailsWhenTheFolderCannotBeMade) {
    // A regular file stands where a parent directory would be needed, so "file/data" cannot be
    // created.
    const fs::path blocker = root_ / "file";
    {
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    Engine::AppPaths::SetDataFolder(blocker / "data");
    // The override is accepted without touching the disk; the error appears only when the folder
    // is asked for.
    EXPECT_THROW(Engine::AppPaths::DataFolder(), fs::filesystem_error);
}

}  // namespace
