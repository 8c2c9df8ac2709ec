/*
 * Describes the account calls under "/api/Me", among them profile, sign-in tokens, agreements,
 * avatar, country, devices, roles and subscriptions. Each method builds one Operation in a single
 * expression, request parts first and status rows after, and passes it to Send with the
 * cancellation token. The row for the answer's status decides the outcome: Decoded fills the
 * result, NoResult only reports success, Fails gives a fixed text and FailsDecoded reads the error
 * body as well. Accept goes only with the operations that decode a success body.
 */
#include "service/access/UserApi.h"

#include <utility>

namespace Tavrisk {
namespace {
// The 401 and 403 rows appear together or not at all below; an operation without them lets both
// end in the unexpected-status failure.
constexpr const char* kUnauthorized = "OAuth - Unauthorized";
constexpr const char* kForbidden = "OAuth - Forbidden";
constexpr const char* kInvalid = "Invalid information.";
constexpr const char* kRequestError = "Error in request.";
// The placeholder in angle brackets is part of the text; nothing here fills in a code.
constexpr const char* kExecutionError = "Error in execution. Header: [ErrorCode:<error_code>]";
// Content type of the profile and primary-factor bodies; the two token requests with a body use
// kJson instead.
constexpr const char* kPatchJson = "application/json-patch+json";
constexpr const char* kJson = "application/json";
// Asked for even where the 200 body is decoded into a record or a list, so Accept does not tell
// which type a call gives.
constexpr const char* kText = "text/plain";

using UserResult = ApiResponse<std::shared_ptr<UserDto>>;
using TokenResult = ApiResponse<std::shared_ptr<GeneratedAccessToken>>;
using TextResult = ApiResponse<UserApi::Text>;
using Strings = std::optional<std::vector<std::string>>;
}  // namespace

UserApi::Call<std::shared_ptr<UserDto>> UserApi::GetApiMeAsync(Text swagger_Origin, Token cancellationToken) {
    return Send(Operation<UserResult>("GET", "/api/Me")
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Accept(kText)
                    .Bearer()
                    .On({200}, Decoded<std::shared_ptr<UserDto>>())
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<std::shared_ptr<UserDto>> UserApi::PostApiMeAsync(Text swagger_Origin,
                                                                std::shared_ptr<CreateUser> body,
                                                                Token cancellationToken) {
    // 200 is the only row, so any refusal, a 400 included, reaches the caller as the
    // unexpected-status failure and not with one of the texts above.
    return Send(Operation<UserResult>("POST", "/api/Me")
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Json("body", std::move(body), kPatchJson)
                    .Accept(kText)
                    .On({200}, Decoded<std::shared_ptr<UserDto>>()),
                std::move(cancellationToken));
}

UserApi::Call<std::shared_ptr<UserDto>> UserApi::PutApiMeAsync(Text swagger_Origin,
                                                               std::shared_ptr<UpdateUser> body,
                                                               Token cancellationToken) {
    // Same path and result type as the read and the creation. Unlike the creation it has rows for
    // 401 and 403, but a 400 is still unexpected.
    return Send(Operation<UserResult>("PUT", "/api/Me")
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Json("body", std::move(body), kPatchJson)
                    .Accept(kText)
                    .On({200}, Decoded<std::shared_ptr<UserDto>>())
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<std::shared_ptr<GeneratedAccessToken>> UserApi::PostApiMeAccessTokenAsync(
    std::shared_ptr<Login> body, Token cancellationToken) {
    // Presence::Optional lets a null `body` go out as the JSON text null, so the request is still
    // made; a 400 answer then fails with kInvalid.
    return Send(Operation<TokenResult>("POST", "/api/Me/AccessToken")
                    .Json("body", std::move(body), kJson, Presence::Optional)
                    .Accept(kJson)
                    .On({200}, Decoded<std::shared_ptr<GeneratedAccessToken>>())
                    .On({400}, FailsDecoded<Text>(kInvalid)),
                std::move(cancellationToken));
}

UserApi::Call<void> UserApi::PostApiMeAgreeAsync(Text agreementName, bool didAgree, Text country,
                                                 Text swagger_Origin, Token cancellationToken) {
    // `didAgree` is a plain bool, so a refusal goes through the same call with false. The three
    // values travel in the query, which is why the POST body is empty and only its content type is
    // named.
    return Send(Operation<ApiResponse<>>("POST", "/api/Me/Agree")
                    .Query("agreementName", agreementName)
                    .Query("didAgree", didAgree)
                    .Query("country", country)
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Empty(kJson)
                    .On({200}, NoResult())
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<UserApi::Text> UserApi::GetApiMeAvatarAsync(Token cancellationToken) {
    // Decoded<Text> yields an optional string, so a caller should test it even after a success.
    return Send(Operation<TextResult>("GET", "/api/Me/Avatar")
                    .Accept(kJson)
                    .Bearer()
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>(kInvalid))
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<void> UserApi::PostApiMeAvatarAsync(std::shared_ptr<FileParameter> file,
                                                  Token cancellationToken) {
    // File takes over the moved pointer, and no content type is named here as it is for the Json
    // bodies.
    return Send(Operation<ApiResponse<>>("POST", "/api/Me/Avatar")
                    .File("file", std::move(file))
                    .On({200}, NoResult())
                    .On({400}, FailsDecoded<Text>(kInvalid))
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<void> UserApi::DeleteApiMeAvatarAsync(Token cancellationToken) {
    return Send(Operation<ApiResponse<>>("DELETE", "/api/Me/Avatar")
                    .On({200}, NoResult())
                    .On({400}, FailsDecoded<Text>(kInvalid))
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<void> UserApi::PutApiMeCountryAsync(Text countryId, Text swagger_Origin,
                                                  Token cancellationToken) {
    // Success is 204 here, where Agree, also sent with an empty body, expects 200; swapping the
    // two would turn a success into a failure.
    return Send(Operation<ApiResponse<>>("PUT", "/api/Me/Country")
                    .Query("countryId", countryId)
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Empty(kJson)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>(kExecutionError))
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<std::optional<std::vector<std::shared_ptr<DeviceMetadataDto>>>> UserApi::GetApiMeDeviceAsync(
    Text swagger_Origin, Token cancellationToken) {
    using Devices = std::optional<std::vector<std::shared_ptr<DeviceMetadataDto>>>;
    // The type allows an absent list, an empty list and null entries, so a caller has to check the
    // optional and each pointer.
    return Send(Operation<ApiResponse<Devices>>("GET", "/api/Me/Device")
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Accept(kText)
                    .On({200}, Decoded<Devices>())
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<UserApi::Text> UserApi::DeleteApiMeDeviceAsync(Text deviceId, Text swagger_Origin,
                                                             Token cancellationToken) {
    // Shares its path with the device list; the verb makes the difference. Unlike the avatar
    // deletion, the 200 answer has a body, read as an optional text.
    return Send(Operation<TextResult>("DELETE", "/api/Me/Device")
                    .Query("deviceId", deviceId)
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Accept(kText)
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>(kRequestError))
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<void> UserApi::PostApiMeMfaPrimaryAsync(Text swagger_Origin, TokenProvider body,
                                                      Token cancellationToken) {
    // `body` is passed as a plain value and not moved from a shared pointer like the other JSON
    // bodies.
    return Send(Operation<ApiResponse<>>("POST", "/api/Me/MFA/Primary")
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Json("body", body, kPatchJson)
                    .On({204}, NoResult())
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<UserApi::Text> UserApi::GetApiMeNameAsync(Text email, Token cancellationToken) {
    // The 400 text belongs to this call alone: an unknown address is reported as a failure, not as
    // an empty name.
    return Send(Operation<TextResult>("GET", "/api/Me/Name")
                    .Query("email", email)
                    .Accept(kText)
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Email does not exist."))
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<void> UserApi::PostApiMeNewsletterAsync(Text email, Text swagger_Origin,
                                                      Token cancellationToken) {
    // The address is in the query, so the body is empty. Only 200 and 400 have rows; a 401 or 403
    // is unexpected here.
    return Send(Operation<ApiResponse<>>("POST", "/api/Me/Newsletter")
                    .Query("email", email)
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Empty(kJson)
                    .On({200}, NoResult())
                    .On({400}, FailsDecoded<Text>(kRequestError)),
                std::move(cancellationToken));
}

UserApi::Call<std::shared_ptr<GeneratedAccessToken>> UserApi::PostApiMeRefreshTokenAsync(
    std::shared_ptr<RefreshToken> body, Token cancellationToken) {
    // No Bearer, so the access token held at the time plays no part. Json gets no
    // Presence::Optional here, unlike in PostApiMeAccessTokenAsync, so a null body falls under
    // Json's default rule.
    return Send(Operation<TokenResult>("POST", "/api/Me/RefreshToken")
                    .Json("body", std::move(body), kJson)
                    .Accept(kJson)
                    .On({200}, Decoded<std::shared_ptr<GeneratedAccessToken>>())
                    .On({400}, FailsDecoded<Text>(kInvalid)),
                std::move(cancellationToken));
}

UserApi::Call<std::optional<std::vector<std::string>>> UserApi::GetApiMeRoleAsync(Token cancellationToken) {
    // Same result type as GetApiMeStreamAsync, but this one asks for JSON and has a 400 row.
    return Send(Operation<ApiResponse<Strings>>("GET", "/api/Me/Role")
                    .Accept(kJson)
                    .On({200}, Decoded<Strings>())
                    .On({400}, FailsDecoded<Text>(kInvalid))
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<std::shared_ptr<GeneratedAccessToken>> UserApi::GetApiMeSsoAsync(Text provider, Text token,
                                                                               Token cancellationToken) {
    // Gives a GeneratedAccessToken just as sign-in and refresh do, but from query values, and its
    // 400 text is kExecutionError in place of kInvalid.
    return Send(Operation<TokenResult>("GET", "/api/Me/SSO")
                    .Query("provider", provider)
                    .Query("token", token)
                    .Accept(kJson)
                    .On({200}, Decoded<std::shared_ptr<GeneratedAccessToken>>())
                    .On({400}, FailsDecoded<Text>(kExecutionError)),
                std::move(cancellationToken));
}

UserApi::Call<std::optional<std::vector<std::string>>> UserApi::GetApiMeStreamAsync(Token cancellationToken) {
    // There is no 400 row: a 403 gives kForbidden, a 400 the unexpected-status failure.
    return Send(Operation<ApiResponse<Strings>>("GET", "/api/Me/Stream")
                    .Accept(kText)
                    .On({200}, Decoded<Strings>())
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<std::optional<std::vector<std::shared_ptr<SubscriptionDefinition>>>>
UserApi::GetApiMeSubscriptionAsync(Token cancellationToken) {
    using Subscriptions = std::optional<std::vector<std::shared_ptr<SubscriptionDefinition>>>;
    // An absent list and an empty one are different values of this type; test the optional before
    // reading the list.
    return Send(Operation<ApiResponse<Subscriptions>>("GET", "/api/Me/Subscription")
                    .Accept(kJson)
                    .Bearer()
                    .On({200}, Decoded<Subscriptions>())
                    .On({401}, Fails(kUnauthorized))
                    .On({403}, Fails(kForbidden)),
                std::move(cancellationToken));
}

UserApi::Call<std::optional<std::vector<std::shared_ptr<UserType>>>> UserApi::GetApiMeTypesAsync(
    Text swagger_Origin, Token cancellationToken) {
    using Types = std::optional<std::vector<std::shared_ptr<UserType>>>;
    // With just a 200 row, 401 and 403 are unexpected here, unlike in GetApiMeDeviceAsync, which
    // builds its request the same way.
    return Send(Operation<ApiResponse<Types>>("GET", "/api/Me/Types")
                    .Header("Swagger-Origin", "swagger_Origin", swagger_Origin)
                    .Accept(kText)
                    .On({200}, Decoded<Types>()),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
