/*
 * Checks that the footer texts show the year of the local time zone and are refreshed when the
 * application focus changes. The wall clock and the time zone are pinned, which lets the test
 * cross New Year at a chosen moment.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Clock.h"
#include "foundation/FooterController.h"
#include "tests/records/PinnedTimeZone.h"
#include "tests/support/SceneFixture.h"

namespace Tavrisk {
namespace {

using namespace std::chrono;

class FooterControllerTest : public Engine::Testing::SceneFixture {
protected:
    void TearDown() override {
        // The pinned clock is shared state and would otherwise leak into later tests.
        Engine::WallClock::Unpin();
        SceneFixture::TearDown();
    }
    Engine::Handle<FooterController> MakeFooter() {
        // While the scope is open, the footer's list can be filled before its creation step, which
        // then already finds the texts to write.
        Engine::Scene::BuildScope building(scene());
        auto footer = scene().CreateObject("footer")->AddComponent<FooterController>();
        for (const char* name : {"a", "b"})
            footer->footers.push_back(scene().CreateObject(name)->AddComponent<Engine::Text>());
        footer->footers.push_back({});  // an unset entry is skipped
        return footer;
    }
    static std::string TextOf(const Engine::Handle<Engine::Text>& t) { return t->text(); }
};

TEST_F(FooterControllerTest, ShowsTheLocalYearAndTheNewOneAfterFocusAcrossNewYear) {
    PinnedTimeZone zone(PinnedTimeZone::kCentralEurope);
    // 22:30 UTC on the last day of 2026 is 23:30 in central Europe.
    Engine::WallClock::Pin(sys_days(year(2026) / December / 31) + hours(22) + minutes(30));
    scene().Begin();
    auto footer = MakeFooter();
    EXPECT_EQ(TextOf(footer->footers[0]), "Tavrisk 2026");
    EXPECT_EQ(TextOf(footer->footers[1]), "Tavrisk 2026");

    // 22:30 plus one hour is 23:30 UTC on 31 December, so a footer using UTC would still show
    // 2026.
    Engine::WallClock::Advance(hours(1));  // 00:30 local, still 2026 in UTC
    Step();
    EXPECT_EQ(TextOf(footer->footers[0]), "Tavrisk 2026");  // only focus changes refresh it
    // Losing the focus is enough; the refresh does not wait for it to come back.
    scene().SetApplicationFocus(false);
    EXPECT_EQ(TextOf(footer->footers[0]), "Tavrisk 2027");
    EXPECT_EQ(TextOf(footer->footers[1]), "Tavrisk 2027");
}

}  // namespace
}  // namespace Tavrisk
