/*
 * Checks the launcher client for device registration, device assignment and the subscription
 * lookup. Rows in the first test pin down the full request, rows in the second fix only the route
 * and vary the answer, and the third covers absent hardware ids. Workstation supplies the body for
 * the assignment rows. The assignment differs from the other two calls in that its argument may be
 * null.
 */
#include <gtest/gtest.h>

#include <memory>

#include "service/clients/release/LauncherV2Api.h"
#include "tests/clients/ReleaseContentRows.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using namespace Tavrisk::Testing::ReleaseContent;
using Tavrisk::LauncherV2Api;
using Tavrisk::Support::Answer;
using A = LauncherV2Api;

// Sets just the two members that the assignment row expects in its JSON body; the literal there
// has to follow any change made here.
std::shared_ptr<Tavrisk::DeviceMetadataAssign> Workstation() {
    auto device = std::make_shared<Tavrisk::DeviceMetadataAssign>();
    device->Name = "ws1";
    device->HardwareId = "hw1";
    return device;
}

// Exists to name the suite; rows run through the inherited Run.
class LauncherV2ApiConformance : public ClientConformance<LauncherV2Api> {};

// A null device is not refused: the assignment sends the four characters null as its JSON body and
// can succeed. An empty hardware id is likewise sent, as hardwareId= with nothing after it.
// Registration has no body, only a query value, so its row expects Content-Length 0. The answers
// are JSON strings, which is why the quotes are part of the canned text.
TEST_F(LauncherV2ApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"PostApiLauncherV2DeviceAsync", [](A& a) { return a.PostApiLauncherV2DeviceAsync(kAwkward); },
         Sent("POST /api/Launcher/V2/Device").Query(std::string("hardwareId=") + kAwkwardEscaped).Accept(kText)
             .ContentType(kEmptyText).Header("Content-Length", "0"),
         Answer::Json(200, R"("registered")"), Succeeds(200, R"("registered")")},
        {"PostApiLauncherV2DeviceAsync empty", [](A& a) { return a.PostApiLauncherV2DeviceAsync(""); },
         Sent("POST /api/Launcher/V2/Device").Query("hardwareId=").Accept(kText).ContentType(kEmptyText),
         Answer::Json(200, R"("registered")"), Succeeds(200, R"("registered")")},
        {"PutApiLauncherV2DeviceAsync", [](A& a) { return a.PutApiLauncherV2DeviceAsync(Workstation()); },
         Sent("PUT /api/Launcher/V2/Device").Accept(kText).ContentType(kPatchJson)
             .Body(R"({"Name":"ws1","HardwareId":"hw1"})"),
         Answer::Json(200, R"("assigned")"), Succeeds(200, R"("assigned")")},
        {"PutApiLauncherV2DeviceAsync null body", [](A& a) { return a.PutApiLauncherV2DeviceAsync(nullptr); },
         Sent("PUT /api/Launcher/V2/Device").Accept(kText).ContentType(kPatchJson).Body("null"),
         Answer::Json(200, R"("assigned")"), Succeeds(200, R"("assigned")")},
        {"GetApiLauncherV2SubscriptionAsync", [](A& a) { return a.GetApiLauncherV2SubscriptionAsync("hw1"); },
         Sent("GET /api/Launcher/V2/Subscription").Query("hardwareId=hw1").Accept(kText),
         Answer::Json(200, R"({"Id":"s1","State":"active"})"), Succeeds(200, R"({"Id":"s1","State":"active"})")},
    });
    // clang-format on
}

// The quotes decide the result: "registered" in quotes decodes, while the bare word under the same
// 200 is a deserialization failure. JSON null is valid JSON but still fails, for a 200 and a 400
// alike. An empty 401 yields "" as its text, and an empty 204 is unexpected because the assignment
// must return a string.
TEST_F(LauncherV2ApiConformance, AnswersFollowTheirRows) {
    // clang-format off
    Run({
        {"400 typed", [](A& a) { return a.GetApiLauncherV2SubscriptionAsync("hw1"); },
         Route("GET /api/Launcher/V2/Subscription"), Answer::Json(400, R"("unknown hardware")"),
         FailsWith<Text>(400, kRequestError, "", R"("unknown hardware")")},
        {"400 null body", [](A& a) { return a.PutApiLauncherV2DeviceAsync(Workstation()); },
         Route("PUT /api/Launcher/V2/Device"), Answer::Json(400, "null"), NullBody(400)},
        {"200 null body", [](A& a) { return a.PostApiLauncherV2DeviceAsync("hw1"); },
         Route("POST /api/Launcher/V2/Device"), Answer::Json(200, "null"), NullBody(200)},
        {"200 that is no JSON string", [](A& a) { return a.PostApiLauncherV2DeviceAsync("hw1"); },
         Route("POST /api/Launcher/V2/Device"), Answer::Text(200, "registered"),
         Fails(200, "Could not deserialize the response body stream as std::string.", "")},
        {"401 without content", [](A& a) { return a.PostApiLauncherV2DeviceAsync("hw1"); },
         Route("POST /api/Launcher/V2/Device"), Answer::Empty(401), Fails(401, kUnauthorized, "")},
        {"403", [](A& a) { return a.GetApiLauncherV2SubscriptionAsync("hw1"); },
         Route("GET /api/Launcher/V2/Subscription"), Answer::Text(403, "no"), Fails(403, kForbidden, "no")},
        {"204 is unexpected", [](A& a) { return a.PutApiLauncherV2DeviceAsync(Workstation()); },
         Route("PUT /api/Launcher/V2/Device"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"500", [](A& a) { return a.GetApiLauncherV2SubscriptionAsync("hw1"); },
         Route("GET /api/Launcher/V2/Subscription"), Answer::Text(500, "boom"), Unexpected(500, "boom")},
    });
    // clang-format on
}

// The assignment has no row here because its null argument is sent as JSON null instead of being
// rejected.
TEST_F(LauncherV2ApiConformance, AbsentArgumentsFailBeforeAnythingIsSent) {
    // clang-format off
    Run({
        {"PostApiLauncherV2DeviceAsync", [](A& a) { return a.PostApiLauncherV2DeviceAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("hardwareId")},
        {"GetApiLauncherV2SubscriptionAsync", [](A& a) { return a.GetApiLauncherV2SubscriptionAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("hardwareId")},
    });
    // clang-format on
}

}  // namespace
