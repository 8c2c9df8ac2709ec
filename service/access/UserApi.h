// UserApi: the REST client of the service's account area under "/api/Me": the user record, sign-in, single
// sign-on, token refresh, avatar, devices, agreements, country, a name looked up by e-mail, newsletter, the
// primary second factor, roles, streams, subscriptions and user types.
//
// Each operation is one description on the client template (ClientBase.h), as a pair: the form without a
// cancellation token calls the form with it, passing the token that is never cancelled. The app calls five of
// them (sign-in, single sign-on, refresh, user record, avatar address), always through a client made for
// that call. Only GetApiMeAsync, GetApiMeAvatarAsync and GetApiMeSubscriptionAsync carry the bearer header.
//
// Threads: an operation builds its request on the calling thread (the main thread in the app: the access
// token is read there) and finishes on pool workers; see ClientBase.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ApiResponse.h"
#include "service/core/ClientBase.h"
#include "service/records/CreateUser.h"
#include "service/records/DeviceMetadataDto.h"
#include "service/records/FileParameter.h"
#include "service/records/GeneratedAccessToken.h"
#include "service/records/Login.h"
#include "service/records/RefreshToken.h"
#include "service/records/SubscriptionDefinition.h"
#include "service/records/TokenProvider.h"
#include "service/records/UpdateUser.h"
#include "service/records/UserDto.h"
#include "service/records/UserType.h"

namespace Tavrisk {

class UserApi : public ClientBase {
public:
    using Text = std::optional<std::string>;
    template <class T>
    using Call = Engine::Task<ApiResponse<T>>;
    using Token = Engine::CancellationToken;

    UserApi() = default;

    virtual Call<std::shared_ptr<UserDto>> GetApiMeAsync(Text swagger_Origin) {
        return GetApiMeAsync(std::move(swagger_Origin), Token());
    }
    virtual Call<std::shared_ptr<UserDto>> GetApiMeAsync(Text swagger_Origin, Token cancellationToken);

    virtual Call<std::shared_ptr<UserDto>> PostApiMeAsync(Text swagger_Origin,
                                                          std::shared_ptr<CreateUser> body) {
        return PostApiMeAsync(std::move(swagger_Origin), std::move(body), Token());
    }
    virtual Call<std::shared_ptr<UserDto>> PostApiMeAsync(Text swagger_Origin,
                                                          std::shared_ptr<CreateUser> body,
                                                          Token cancellationToken);

    virtual Call<std::shared_ptr<UserDto>> PutApiMeAsync(Text swagger_Origin,
                                                         std::shared_ptr<UpdateUser> body) {
        return PutApiMeAsync(std::move(swagger_Origin), std::move(body), Token());
    }
    virtual Call<std::shared_ptr<UserDto>> PutApiMeAsync(Text swagger_Origin,
                                                         std::shared_ptr<UpdateUser> body,
                                                         Token cancellationToken);

    // A null body is sent as the JSON text null.
    virtual Call<std::shared_ptr<GeneratedAccessToken>> PostApiMeAccessTokenAsync(
        std::shared_ptr<Login> body) {
        return PostApiMeAccessTokenAsync(std::move(body), Token());
    }
    virtual Call<std::shared_ptr<GeneratedAccessToken>> PostApiMeAccessTokenAsync(std::shared_ptr<Login> body,
                                                                                  Token cancellationToken);

    virtual Call<void> PostApiMeAgreeAsync(Text agreementName, bool didAgree, Text country,
                                           Text swagger_Origin) {
        return PostApiMeAgreeAsync(std::move(agreementName), didAgree, std::move(country),
                                   std::move(swagger_Origin), Token());
    }
    virtual Call<void> PostApiMeAgreeAsync(Text agreementName, bool didAgree, Text country,
                                           Text swagger_Origin, Token cancellationToken);

    // The avatar's address, a JSON string.
    virtual Call<Text> GetApiMeAvatarAsync() { return GetApiMeAvatarAsync(Token()); }
    virtual Call<Text> GetApiMeAvatarAsync(Token cancellationToken);

    virtual Call<void> PostApiMeAvatarAsync(std::shared_ptr<FileParameter> file) {
        return PostApiMeAvatarAsync(std::move(file), Token());
    }
    virtual Call<void> PostApiMeAvatarAsync(std::shared_ptr<FileParameter> file, Token cancellationToken);

    virtual Call<void> DeleteApiMeAvatarAsync() { return DeleteApiMeAvatarAsync(Token()); }
    virtual Call<void> DeleteApiMeAvatarAsync(Token cancellationToken);

    virtual Call<void> PutApiMeCountryAsync(Text countryId, Text swagger_Origin) {
        return PutApiMeCountryAsync(std::move(countryId), std::move(swagger_Origin), Token());
    }
    virtual Call<void> PutApiMeCountryAsync(Text countryId, Text swagger_Origin, Token cancellationToken);

    virtual Call<std::optional<std::vector<std::shared_ptr<DeviceMetadataDto>>>> GetApiMeDeviceAsync(
        Text swagger_Origin) {
        return GetApiMeDeviceAsync(std::move(swagger_Origin), Token());
    }
    virtual Call<std::optional<std::vector<std::shared_ptr<DeviceMetadataDto>>>> GetApiMeDeviceAsync(
        Text swagger_Origin, Token cancellationToken);

    virtual Call<Text> DeleteApiMeDeviceAsync(Text deviceId, Text swagger_Origin) {
        return DeleteApiMeDeviceAsync(std::move(deviceId), std::move(swagger_Origin), Token());
    }
    virtual Call<Text> DeleteApiMeDeviceAsync(Text deviceId, Text swagger_Origin, Token cancellationToken);

    // The body is the bare number of `body`.
    virtual Call<void> PostApiMeMfaPrimaryAsync(Text swagger_Origin, TokenProvider body) {
        return PostApiMeMfaPrimaryAsync(std::move(swagger_Origin), body, Token());
    }
    virtual Call<void> PostApiMeMfaPrimaryAsync(Text swagger_Origin, TokenProvider body,
                                                Token cancellationToken);

    virtual Call<Text> GetApiMeNameAsync(Text email) { return GetApiMeNameAsync(std::move(email), Token()); }
    virtual Call<Text> GetApiMeNameAsync(Text email, Token cancellationToken);

    virtual Call<void> PostApiMeNewsletterAsync(Text email, Text swagger_Origin) {
        return PostApiMeNewsletterAsync(std::move(email), std::move(swagger_Origin), Token());
    }
    virtual Call<void> PostApiMeNewsletterAsync(Text email, Text swagger_Origin, Token cancellationToken);

    virtual Call<std::shared_ptr<GeneratedAccessToken>> PostApiMeRefreshTokenAsync(
        std::shared_ptr<RefreshToken> body) {
        return PostApiMeRefreshTokenAsync(std::move(body), Token());
    }
    virtual Call<std::shared_ptr<GeneratedAccessToken>> PostApiMeRefreshTokenAsync(
        std::shared_ptr<RefreshToken> body, Token cancellationToken);

    virtual Call<std::optional<std::vector<std::string>>> GetApiMeRoleAsync() {
        return GetApiMeRoleAsync(Token());
    }
    virtual Call<std::optional<std::vector<std::string>>> GetApiMeRoleAsync(Token cancellationToken);

    virtual Call<std::shared_ptr<GeneratedAccessToken>> GetApiMeSsoAsync(Text provider, Text token) {
        return GetApiMeSsoAsync(std::move(provider), std::move(token), Token());
    }
    virtual Call<std::shared_ptr<GeneratedAccessToken>> GetApiMeSsoAsync(Text provider, Text token,
                                                                         Token cancellationToken);

    virtual Call<std::optional<std::vector<std::string>>> GetApiMeStreamAsync() {
        return GetApiMeStreamAsync(Token());
    }
    virtual Call<std::optional<std::vector<std::string>>> GetApiMeStreamAsync(Token cancellationToken);

    virtual Call<std::optional<std::vector<std::shared_ptr<SubscriptionDefinition>>>>
    GetApiMeSubscriptionAsync() {
        return GetApiMeSubscriptionAsync(Token());
    }
    virtual Call<std::optional<std::vector<std::shared_ptr<SubscriptionDefinition>>>>
    GetApiMeSubscriptionAsync(Token cancellationToken);

    virtual Call<std::optional<std::vector<std::shared_ptr<UserType>>>> GetApiMeTypesAsync(
        Text swagger_Origin) {
        return GetApiMeTypesAsync(std::move(swagger_Origin), Token());
    }
    virtual Call<std::optional<std::vector<std::shared_ptr<UserType>>>> GetApiMeTypesAsync(
        Text swagger_Origin, Token cancellationToken);
};

}  // namespace Tavrisk
