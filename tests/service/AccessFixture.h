// AccessFixture: the stand-in of the service with the connectivity probe pointed at it (online unless a test
// says otherwise), a pop-up component for the offline window, and the wall clock pinned. For the tests of the
// call wrapper and the controllers. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupTemplates.h"
#include "service/access/ApiWrapper.h"
#include "service/core/ConnectionSettings.h"
#include "service/core/UserAccount.h"
#include "support/ServiceStandIn.h"
#include "tests/support/ServiceFixture.h"

namespace Tavrisk::Testing {

class AccessFixture : public ServiceFixture {
protected:
    static constexpr const char* kProbe = "/generate_204";
    static constexpr const char* kOfflineBody =
        "You appear to be offline, please check your device's internet connection.";

    void SetUp() override {
        ServiceFixture::SetUp();
        Engine::Canvas::SetScreenSize(Engine::Vector2(800.0f, 600.0f));
        Engine::Handle<Engine::SceneObject> canvas = scene().CreateObject<Engine::RectTransform>("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        scene().Begin();
        popups_ = PopupTemplates::AddPopupMessage(canvas);
        ASSERT_TRUE(popups_);
        Settings::ConnectionSettings::ProbeAddress() = server_.BaseUrl() + kProbe;
        SetOnline(true);
        Engine::WallClock::Pin(std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} +
                               std::chrono::hours{12});
    }
    void TearDown() override {
        // A refresh nobody awaits would otherwise run on into the next test: its requests would reach that
        // test's stand-in and, while it runs, no other refresh can start.
        EXPECT_TRUE(StepUntilReal([] { return !ApiWrapper::IsRefreshing(); }))
            << "a token refresh still runs at the end of the test";
        Engine::WallClock::Unpin();
        ServiceFixture::TearDown();
    }

    void SetOnline(bool online) { server_.On("GET", kProbe, Support::Answer::Empty(online ? 204 : 503)); }

    // A signed-in user whose token is good for another hour.
    static void SignIn(const std::string& access, const std::string& refresh) {
        UserAccount::SetUserAccessToken(access);
        UserAccount::RefreshToken() = refresh;
        UserAccount::ExpiryDate() = UserAccount::ExpiryAfter(3660);
    }

    // The requests for `path` (the probes are requests for kProbe).
    std::vector<Support::Request> RequestsTo(std::string_view path) const {
        std::vector<Support::Request> found;
        for (const Support::Request& request : server_.Requests()) {
            if (request.path == path) {
                found.push_back(request);
            }
        }
        return found;
    }
    // Steps frames until `count` requests for `path` have arrived (work that nobody awaits: a refresh).
    bool StepUntilRequests(std::string_view path, std::size_t count) {
        return StepUntilReal([&] { return RequestsTo(path).size() >= count; });
    }

    // The message windows open now.
    std::size_t OpenWindows() const { return popups_->uniqueMessages().size(); }

    Engine::Handle<PopupMessage> popups_;
};

}  // namespace Tavrisk::Testing
