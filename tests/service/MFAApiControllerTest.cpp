#include <gtest/gtest.h>

#include "engine/http/HttpError.h"
#include "service/access/MFAApiController.h"
#include "tests/service/AccessFixture.h"

namespace {

using Tavrisk::MFAApiController;
using Tavrisk::Support::Answer;

class MFAApiControllerTest : public Tavrisk::Testing::AccessFixture {};

TEST_F(MFAApiControllerTest, TheSmsRequestGoesDirectlyWithTheTokenHeld) {
    SignIn("tok", "rt");
    SetOnline(false);  // no probe is made
    server_.On("GET", "/api/MFA/SMS", Answer::Empty(204));
    EXPECT_EQ(Await(MFAApiController::SendMultiFactorAuthenicationSMSAsync("a@b.c")).StatusCode(), 204);
    const auto sent = RequestsTo("/api/MFA/SMS");
    ASSERT_EQ(sent.size(), 1u);
    // The address is percent-encoded: "@" travels as %40 while the dot stays as it is.
    EXPECT_EQ(sent[0].query, "email=a%40b.c");
    EXPECT_EQ(sent[0].Header("Swagger-Origin"), "");
    EXPECT_EQ(sent[0].Header("Authorization"), "Bearer tok");
    EXPECT_TRUE(RequestsTo(kProbe).empty());
}

TEST_F(MFAApiControllerTest, WithNoServiceItFailsWithTheTransportsErrorAndNoWindow) {
    // With the server stopped there is no status to report, so the failure has to come from the
    // connection itself.
    server_.Stop();
    Failure<Engine::Http::HttpError>(MFAApiController::SendMultiFactorAuthenicationSMSAsync("a@b.c"));
    EXPECT_EQ(OpenWindows(), 0u);
}

}  // namespace
