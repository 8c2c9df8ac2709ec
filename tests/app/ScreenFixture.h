// ScreenFixture: the app's main scene, begun, over the stand-in of the service (the connectivity probe
// pointed at it and online), with the wall clock pinned and a data folder of its own for the stored
// preferences. Helpers read the windows that are open and answer the common routes. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/MainScene.h"
#include "engine/core/Clock.h"
#include "engine/core/StaticState.h"
#include "engine/ui/Canvas.h"
#include "foundation/LoadingPopupScreen.h"
#include "foundation/PopupMessageWindow.h"
#include "service/access/ApiWrapper.h"
#include "service/core/ConnectionSettings.h"
#include "support/ServiceStandIn.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TempFolder.h"

namespace Tavrisk::Testing {

class ScreenFixture : public ServiceFixture {
protected:
    static constexpr const char* kProbe = "/generate_204";
    static constexpr const char* kSignIn = "/api/Me/AccessToken";
    static constexpr const char* kTokens =
        R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600})";
    static constexpr const char* kUser =
        R"({"FirstName":"Ada","LastName":"Lovelace","Email":"ada@example.com"})";

    void SetUp() override {
        ServiceFixture::SetUp();
        server_.On("GET", kProbe, Support::Answer::Empty(204));
        server_.On("GET", "/api/Me", Support::Answer::Json(200, kUser));
        server_.On("GET", "/api/Me/Avatar", Support::Answer::Json(200, "\"\""));
        Settle();
        StartScene();
    }
    void TearDown() override {
        // The profile display's avatar fetch may still be on its way; a call left running would reach the
        // next test's scene.
        if (app_.profile && app_.profile->latestUpdate().IsValid()) {
            StepUntilComplete(app_.profile->latestUpdate());
        }
        // So may a token refresh, which nobody awaits.
        EXPECT_TRUE(StepUntilReal([] { return !ApiWrapper::IsRefreshing(); }))
            << "a token refresh still runs at the end of the test";
        Engine::WallClock::Unpin();
        ServiceFixture::TearDown();
    }

    // Builds the main scene and runs its first frame.
    void StartScene() {
        app_ = MainScene::Build(scene());
        scene().Begin();
        Step();
    }

    // A restart of the app on the same data folder: the scene's objects go, the process-wide state starts
    // afresh (as in a new process), and the scene is built again.
    // `configure` runs before the new scene is built.
    void Restart(const std::function<void()>& configure = {}) {
        scene().Destroy(app_.root);
        Step();
        Engine::StaticState::ResetAll();
        Settle();
        if (configure) {
            configure();
        }
        server_.ClearRequests();
        StartScene();
    }

    // ---- What is open ----
    std::vector<std::string> MessageBodies() const {
        std::vector<std::string> bodies;
        for (const auto& window : app_.popups->uniqueMessages()) {
            bodies.push_back(window->bodyText->text());
        }
        return bodies;
    }
    std::size_t LoadingWindows() const {
        return app_.popups->messageContainer->GetComponentsInChildren<LoadingPopupScreen>().size();
    }
    std::vector<std::string> LoadingTexts() const {
        std::vector<std::string> texts;
        for (const auto& loading :
             app_.popups->messageContainer->GetComponentsInChildren<LoadingPopupScreen>()) {
            texts.push_back(loading->description->text());
        }
        return texts;
    }
    // Closes every message window that is open.
    void CloseMessages() {
        for (const auto& window : app_.popups->uniqueMessages()) {
            window->Close();
        }
        Step();
    }
    std::int32_t SubPage() const { return app_.loginPages->GetPageIndex(); }

    // ---- The service ----
    std::vector<Support::Request> RequestsTo(std::string_view path) const {
        std::vector<Support::Request> found;
        for (const Support::Request& request : server_.Requests()) {
            if (request.path == path) {
                found.push_back(request);
            }
        }
        return found;
    }
    // Every path asked for but the probe's, in order.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const Support::Request& request : server_.Requests()) {
            if (request.path != kProbe) {
                paths.push_back(request.method + " " + request.path);
            }
        }
        return paths;
    }

    // Types the e-mail and password into the sign-in form, as a user would.
    void TypeCredentials(const std::string& email, const std::string& password) {
        app_.emailInput->Type(email);
        app_.passwordInput->Type(password);
        app_.passwordInput->EndEdit();
    }
    // Presses the sign-in button and runs frames until the attempt is over (its loading window closed), and
    // one frame more, in which a page change's animations take effect.
    void SignIn() {
        ASSERT_TRUE(app_.loginButton->Click());
        ASSERT_TRUE(StepUntilReal([&] { return LoadingWindows() == 0; }));
        Step();
    }

    Tavrisk::Testing::TempFolder data_;

private:
    // The settings a test runs under: the stand-in's addresses, the data folder, the screen and the date.
    void Settle() {
        Settings::ApiSettings::ActiveUrl() = server_.BaseUrl();
        Settings::ConnectionSettings::ProbeAddress() = server_.BaseUrl() + kProbe;
        data_.UseAsDataFolder();
        Engine::Canvas::SetScreenSize(Engine::Vector2(800.0f, 600.0f));
        Engine::WallClock::Pin(std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} +
                               std::chrono::hours{12});
    }

protected:
    MainScene app_;
};

}  // namespace Tavrisk::Testing
