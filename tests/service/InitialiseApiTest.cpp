#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "service/core/ApiSettings.h"
#include "service/core/InitialiseApi.h"
#include "tests/support/SceneFixture.h"

namespace {

using Tavrisk::InitialiseApi;
using Tavrisk::Settings::ApiSettings;

// Records the base address that a component finds in its own start step.
class StartReader : public Engine::Component {
public:
    void OnStart() override { seen = ApiSettings::ActiveUrl(); }
    std::optional<std::string> seen;
};

class InitialiseApiTest : public Engine::Testing::SceneFixture {};

TEST_F(InitialiseApiTest, SetsTheBaseAddressBeforeAnyStartStep) {
    ASSERT_FALSE(ApiSettings::ActiveUrl().has_value());
    // The reader is made first, so that its start step would come first if the address came late.
    auto reader = scene().CreateObject("reader")->AddComponent<StartReader>();
    scene().CreateObject("api")->AddComponent<InitialiseApi>();
    scene().Begin();

    EXPECT_EQ(reader->seen, std::string(ApiSettings::ApiBaseURL));
    EXPECT_EQ(InitialiseApi::Development(), InitialiseApi::kDevelopmentBuild);
}

TEST_F(InitialiseApiTest, ResetForgetsTheStartUp) {
    scene().CreateObject("api")->AddComponent<InitialiseApi>();
    scene().Begin();
    ASSERT_TRUE(ApiSettings::ActiveUrl().has_value());
    Engine::StaticState::ResetAll();
    EXPECT_FALSE(ApiSettings::ActiveUrl().has_value());
    EXPECT_FALSE(InitialiseApi::Development());
}

}  // namespace
