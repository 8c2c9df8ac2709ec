#include <gtest/gtest.h>

#include "service/access/PasswordManagerApiController.h"
#include "service/core/ApiException.h"
#include "tests/service/AccessFixture.h"

namespace {

using Tavrisk::ApiException;
using Tavrisk::PasswordManagerApiController;
using Tavrisk::Support::Answer;

class PasswordManagerApiControllerTest : public Tavrisk::Testing::AccessFixture {};

TEST_F(PasswordManagerApiControllerTest, The204GivesNothing) {
    server_.On("GET", "/api/Password/Forgot", Answer::Empty(204));
    EXPECT_EQ(Await(PasswordManagerApiController::SendForgotPasswordEmail("a@b.c", "MY_TAVRISK_PROD")),
              nullptr);
    const auto sent = RequestsTo("/api/Password/Forgot");
    ASSERT_EQ(sent.size(), 1u);
    // The call takes no redirect address, yet redirectUrl still goes out with an empty value; the
    // second argument lands in resetPasswordUrl.
    EXPECT_EQ(sent[0].query, "email=a%40b.c&redirectUrl=&resetPasswordUrl=MY_TAVRISK_PROD");
    EXPECT_TRUE(RequestsTo(kProbe).empty()) << "not through the wrapper";
}

TEST_F(PasswordManagerApiControllerTest, AnyOtherAnswerFails) {
    // 401 is the status that could prompt a token refresh and a repeat, so both are ruled out
    // below.
    server_.On("GET", "/api/Password/Forgot", Answer::Text(401, ""));
    const auto e =
        Failure<ApiException<>>(PasswordManagerApiController::SendForgotPasswordEmail("a@b.c", "k"));
    EXPECT_EQ(e.ErrorCode(), 401);
    EXPECT_EQ(RequestsTo("/api/Password/Forgot").size(), 1u) << "no repeat and no refresh";
    EXPECT_TRUE(RequestsTo("/api/Me/RefreshToken").empty());
}

}  // namespace
