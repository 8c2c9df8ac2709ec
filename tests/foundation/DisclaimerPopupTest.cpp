/*
 * Drives the disclaimer popup through the window it creates: its text with the app version, its
 * support button, and closing by a tap on the background. The set-up adds the shared popup message
 * to the canvas before any test asks for a window. Opened pages are read from the list that the
 * in-app browser keeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/platform/InAppBrowser.h"
#include "foundation/DisclaimerPopup.h"
#include "foundation/EnumHelper.h"
#include "foundation/NetworkUtilities.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupTemplates.h"
#include "tests/support/UiFixture.h"

namespace Tavrisk {
namespace {

class DisclaimerPopupTest : public Engine::Testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Engine::InAppBrowser::SetOpenerEnabled(false);
        Engine::Application::SetVersion("2.4.1");
        PopupTemplates::AddPopupMessage(canvasObject());
        disclaimer = MakeRect("disclaimer", Engine::Vector2(0, 0), Engine::Vector2(10, 10))
                         ->AddComponent<DisclaimerPopup>();
    }
    void TearDown() override {
        // The version is static too, so it is set again here to keep 2.4.1 out of later tests.
        Engine::Application::SetVersion("0.1.0");
        UiFixture::TearDown();
    }

    Engine::Handle<DisclaimerPopup> disclaimer;
};

TEST_F(DisclaimerPopupTest, ShowsNameVersionAndStatementWithASupportButton) {
    Engine::Handle<PopupMessageWindow> window = disclaimer->CreatePopup();
    EXPECT_EQ(window->bodyText->text(), "Lumora Mobile v2.4.1\n\nLumora Mobile Is NOT a medical device.");
    // The cancel button carries the support action under a label of its own, while the accept
    // button stays hidden.
    EXPECT_EQ(window->cancelButton->sceneObject().GetComponentInChildren<Engine::Text>()->text(), "Support");
    EXPECT_FALSE(window->acceptButton->sceneObject().activeInHierarchy());
    EXPECT_TRUE(window->backGroundButton->interactable());
}

TEST_F(DisclaimerPopupTest, SupportOpensTheHelpPageOncePerPressEvenWhenAskedTwice) {
    Engine::Handle<PopupMessageWindow> window = disclaimer->CreatePopup();
    // Asking again while the window is open returns the same window. If that request added the
    // support action a second time, one press would put two entries in the list checked below.
    EXPECT_TRUE(disclaimer->CreatePopup() == window);
    ASSERT_TRUE(window->cancelButton->Click());
    // The handle turns false once the press has closed the window.
    EXPECT_FALSE(window);
    const std::string help = EnumHelper::ToEnumString(NetworkUtilities::Urls::REQUEST_HELP);
    EXPECT_EQ(Engine::InAppBrowser::OpenedUrls(), std::vector<std::string>{help});

    // Closed by its background, the window opens nothing.
    disclaimer->CreatePopup();
    Engine::EventSystem::current().Tap(Engine::Vector2(5, 5));
    EXPECT_TRUE(PopupMessage::Message()->uniqueMessages().empty());
    // The list is not cleared in between, so the one entry is from the earlier press.
    EXPECT_EQ(Engine::InAppBrowser::OpenedUrls().size(), 1u);
}

}  // namespace
}  // namespace Tavrisk
