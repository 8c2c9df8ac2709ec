#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "service/access/UserCadroController.h"
#include "service/core/ApiException.h"
#include "service/core/ArgumentNullException.h"
#include "tests/service/AccessFixture.h"

namespace {

using Tavrisk::ApiException;
using Tavrisk::ArgumentNullException;
using Tavrisk::UserCadroController;
using Tavrisk::Support::Answer;

class UserCadroControllerTest : public Tavrisk::Testing::AccessFixture {};

TEST_F(UserCadroControllerTest, ABlankScanCodeFailsBeforeAnyProbe) {
    // Offline on purpose: if the blank check ran after the probe, the call would reach the server
    // or open a window, and the last two checks would catch it.
    SetOnline(false);
    for (const std::optional<std::string>& code :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" \t ")}) {
        auto task = UserCadroController::DownloadScanLinkAsync(code);
        // Checked without Await, so the failure must already be there when the call returns.
        ASSERT_TRUE(task.IsCompleted()) << "fails before any wait";
        EXPECT_EQ(Failure<ArgumentNullException>(task).ParamName(), "") << "names no parameter";
    }
    EXPECT_TRUE(server_.Requests().empty()) << "no probe, no request";
    EXPECT_EQ(OpenWindows(), 0u);
}

TEST_F(UserCadroControllerTest, TheLibrarysScanListSendsActiveOnlyFalse) {
    SignIn("tok", "rt");
    server_.On("GET", "/api/Cadro/V2/Simple", Answer::Json(200, R"({"Items":[{"Id":"s1"}]})"));
    const auto answer = Await(UserCadroController::UserAllScansInfoAsync(false));
    ASSERT_EQ(answer.Result()->Items->size(), 1u);
    const auto sent = RequestsTo("/api/Cadro/V2/Simple");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "activeOnly=false");
    EXPECT_EQ(sent[0].Header("Authorization"), "Bearer tok");
    EXPECT_EQ(RequestsTo(kProbe).size(), 1u) << "through the wrapper";
}

TEST_F(UserCadroControllerTest, DownloadAddressAndScanInfoGoThroughTheWrapper) {
    SignIn("tok", "rt");
    server_.On("GET", "/api/Cadro/V2",
               Answer::Json(200, R"({"Url":"https://p","DecryptionKey":{"Key":"k"}})"));
    server_.On("GET", "/api/Cadro/V2/Scan/Info", Answer::Json(200, R"({"CadroScan":{"Id":"s1"}})"));
    EXPECT_EQ(Await(UserCadroController::DownloadScanLinkAsync("s1")).Result()->DecryptionKey->Key, "k");
    EXPECT_EQ(Await(UserCadroController::UserScanInfoAsync("s1")).Result()->CadroScan->Id, "s1");
    EXPECT_EQ(RequestsTo("/api/Cadro/V2").front().query, "scanId=s1");
    // Two wrapped calls at one probe each make 2.
    EXPECT_EQ(RequestsTo(kProbe).size(), 2u);

    SetOnline(false);
    // The Scan/Info route is still registered, so this failure comes from being offline; ErrorCode
    // is 0 because no HTTP answer arrived.
    EXPECT_EQ(Failure<ApiException<>>(UserCadroController::UserScanInfoAsync("s1")).ErrorCode(), 0);
    EXPECT_EQ(OpenWindows(), 1u);
}

TEST_F(UserCadroControllerTest, ThumbnailsAreAskedForDirectly) {
    SignIn("tok", "rt");
    SetOnline(false);  // no probe is made, so this changes nothing
    // A 401 is the answer that could prompt a token refresh and a second try; the counts below
    // rule out both.
    server_.On("POST", "/api/Cadro/V2/Thumbnails", Answer::Text(401, ""));
    const auto e = Failure<ApiException<>>(
        UserCadroController::DownloadScanThumbnailLinksAsync(std::vector<std::string>{"s1"}));
    EXPECT_EQ(e.ErrorCode(), 401) << "reaches the caller at once";
    EXPECT_EQ(RequestsTo("/api/Cadro/V2/Thumbnails").size(), 1u) << "no repeat";
    EXPECT_TRUE(RequestsTo(kProbe).empty());
    EXPECT_TRUE(RequestsTo("/api/Me/RefreshToken").empty());
    EXPECT_EQ(OpenWindows(), 0u);
}

}  // namespace
