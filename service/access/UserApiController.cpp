/*
 * Wraps one UserApi request per method in a lambda and hands it to ApiWrapper, which decides when
 * to run it. The lambda refers to locals and by-value parameters of the coroutine; these live in
 * its frame, which stays alive while the wrapper is awaited. Token requests go through
 * MakeApiCall, while reads of the signed-in user's data go through MakeAuthorisedApiCall.
 */
#include "service/access/UserApiController.h"

#include <utility>

#include "foundation/NetworkUtilities.h"
#include "service/access/ApiWrapper.h"
#include "service/access/UserApi.h"
#include "service/records/Login.h"
#include "service/records/RefreshToken.h"

namespace Tavrisk {

Engine::Task<ApiResponse<std::shared_ptr<GeneratedAccessToken>>> UserApiController::GetUserLoginAsync(
    std::optional<std::string> userEmail, std::optional<std::string> password,
    std::optional<std::string> token, TokenProvider provider) {
    UserApi api;
    auto login = std::make_shared<Login>();
    login->Email = std::move(userEmail);
    login->Password = std::move(password);
    login->Token = std::move(token);
    login->TokenProvider = provider;
    // By reference: the record lives in this frame for both attempts (and GCC 12 destroys the by-value
    // captures of a temporary lambda in a co_await expression twice).
    co_return co_await ApiWrapper::MakeApiCall(
        [&api, &login] { return api.PostApiMeAccessTokenAsync(login); });
}

Engine::Task<ApiResponse<std::shared_ptr<GeneratedAccessToken>>> UserApiController::GetUserSSOLoginAsync(
    std::optional<std::string> provider, std::optional<std::string> ssoToken) {
    UserApi api;
    // The lambda passes both texts on without moving them, so a second run sends the same values
    // as the first.
    co_return co_await ApiWrapper::MakeApiCall(
        [&api, &provider, &ssoToken] { return api.GetApiMeSsoAsync(provider, ssoToken); });
}

Engine::Task<ApiResponse<std::shared_ptr<GeneratedAccessToken>>> UserApiController::RefreshAccessTokenAsync(
    std::optional<std::string> oldToken) {
    UserApi api;
    // Filled once, outside the lambda, so a repeat sends the same old token; oldToken itself is
    // not read after the move.
    auto body = std::make_shared<RefreshToken>();
    body->Token = std::move(oldToken);
    co_return co_await ApiWrapper::MakeApiCall(
        [&api, &body] { return api.PostApiMeRefreshTokenAsync(body); });
}

Engine::Task<ApiResponse<std::shared_ptr<UserDto>>> UserApiController::GetUserDataAsync() {
    UserApi api;
    co_return co_await ApiWrapper::MakeAuthorisedApiCall([&api] { return api.GetApiMeAsync(""); });
}

Engine::Task<std::optional<std::vector<std::uint8_t>>> UserApiController::GetUserThumbnailAsync() {
    UserApi api;
    // This wait must end first, since the download needs its result; if it throws, no download
    // starts.
    const ApiResponse<std::optional<std::string>> address =
        co_await ApiWrapper::MakeAuthorisedApiCall([&api] { return api.GetApiMeAvatarAsync(); });
    // value_or turns an absent address into an empty string, so GetDataFromURL receives a plain
    // string either way.
    co_return co_await NetworkUtilities::GetDataFromURL(address.Result().value_or(std::string()));
}

}  // namespace Tavrisk
