/*
 * Checks which addresses InAppBrowser accepts, what opening one returns and what it records. Its
 * switch and record are static state, so the fixture resets them around each test and keeps the
 * opener off. Every OpenURL call here runs with it off, so an acceptable address yields OpenerOff.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/StaticState.h"
#include "engine/platform/InAppBrowser.h"

namespace Engine {
namespace {

class InAppBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticState::ResetAll();
        InAppBrowser::SetOpenerEnabled(false);
    }
    void TearDown() override { StaticState::ResetAll(); }
};

TEST_F(InAppBrowserTest, TheResetTurnsTheOpenerOffAndClearsTheRecord) {
    // Opened before the switch goes on, so the reset has both a record and an enabled opener to
    // undo.
    InAppBrowser::OpenURL("https://a.example/");
    InAppBrowser::SetOpenerEnabled(true);
    StaticState::ResetAll();
    EXPECT_FALSE(InAppBrowser::openerEnabled());
    EXPECT_TRUE(InAppBrowser::OpenedUrls().empty());
}

TEST_F(InAppBrowserTest, OnlyWebAddressesAreHandedToTheOpener) {
    struct Case {
        std::string url;
        bool openable;
    };
    // The NUL case gives its length because a plain literal would end at the NUL and become
    // acceptable: 20 characters plus the NUL make 21, leaving out the x.
    const Case cases[] = {
        {"https://www.lumora.example/contact", true},
        {"http://127.0.0.1:8080/x?y=1", true},
        {"HTTPS://WWW.EXAMPLE.COM", true},
        {"https://", false},
        {"https:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"--help", false},
        {" https://example.com", false},
        {"https://example.com/\nrm -rf", false},
        {std::string("https://example.com/\0x", 21), false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(InAppBrowser::IsOpenable(c.url), c.openable);
        EXPECT_EQ(InAppBrowser::OpenURL(c.url),
                  c.openable ? InAppBrowser::Outcome::OpenerOff : InAppBrowser::Outcome::Refused);
    }
}

TEST_F(InAppBrowserTest, RecordsEveryAddressInOrderWhateverBecameOfIt) {
    InAppBrowser::OpenURL("https://one.example/");
    // A refused address is recorded too, and the repeat below is not merged with the first.
    InAppBrowser::OpenURL("mailto:someone@example.com");
    InAppBrowser::OpenURL("https://one.example/");
    EXPECT_EQ(InAppBrowser::OpenedUrls(),
              (std::vector<std::string>{"https://one.example/", "mailto:someone@example.com",
                                        "https://one.example/"}));
    InAppBrowser::ClearRecord();
    EXPECT_TRUE(InAppBrowser::OpenedUrls().empty());
}

}  // namespace
}  // namespace Engine
