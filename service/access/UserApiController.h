// UserApiController: what the sign-in, single-sign-on and profile screens call of the account area.
//
// Each operation makes one UserApi for its call and runs it through ApiWrapper (the repeat after a 401 runs
// on that same client with the same prepared record), handing back the answer or letting the failure reach
// the screen unchanged. Nothing is stored here: the screens store the tokens and the user record.
//
// Main thread only; each operation continues there after every wait.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "service/core/ApiResponse.h"
#include "service/records/GeneratedAccessToken.h"
#include "service/records/TokenProvider.h"
#include "service/records/UserDto.h"

namespace Tavrisk {

class UserApiController {
public:
    UserApiController() = delete;

    // POST "/api/Me/AccessToken" with a Login, through MakeApiCall. A 204 (a second factor is needed) fails
    // with ErrorCode 204 and the header "phone_mask".
    static Engine::Task<ApiResponse<std::shared_ptr<GeneratedAccessToken>>> GetUserLoginAsync(
        std::optional<std::string> userEmail, std::optional<std::string> password,
        std::optional<std::string> token = std::nullopt, TokenProvider provider = TokenProvider::_0);
    // GET "/api/Me/SSO" with the provider ("firebase" in the app) and the identity token, through
    // MakeApiCall.
    static Engine::Task<ApiResponse<std::shared_ptr<GeneratedAccessToken>>> GetUserSSOLoginAsync(
        std::optional<std::string> provider, std::optional<std::string> ssoToken);
    // The refresh request with `oldToken`, through MakeApiCall; its answer is handed back, not stored.
    static Engine::Task<ApiResponse<std::shared_ptr<GeneratedAccessToken>>> RefreshAccessTokenAsync(
        std::optional<std::string> oldToken);
    // GET "/api/Me" with an empty "Swagger-Origin", through MakeAuthorisedApiCall.
    static Engine::Task<ApiResponse<std::shared_ptr<UserDto>>> GetUserDataAsync();
    // The avatar's address through MakeAuthorisedApiCall, then its bytes by NetworkUtilities::GetDataFromURL
    // (none for an absent or blank address).
    static Engine::Task<std::optional<std::vector<std::uint8_t>>> GetUserThumbnailAsync();
};

}  // namespace Tavrisk
