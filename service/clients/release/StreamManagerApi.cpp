/*
 * Each stream operation builds one description (method, path, parameters or body, expected
 * statuses) and hands it to Send together with the caller's token, returning Send's task without
 * waiting on it. The methods keep no state of their own. The result type is written up to three
 * times per method, in the return type, in Operation and in Decoded, and these have to change
 * together.
 */
#include "service/clients/release/StreamManagerApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
using Clients::Texts;
using TextResponse = ApiResponse<Text>;
}  // namespace

// With no parameters, the path is used as it stands. 200 is the one status described here, and its
// body is decoded as a list of StreamDto.
Engine::Task<ApiResponse<List<StreamDto>>> StreamManagerApi::GetApiStreamAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<List<StreamDto>>>("GET", "/api/Stream")
                    .Accept("text/plain")
                    .On({200}, Decoded<List<StreamDto>>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Presence::Optional is what lets a null body through as JSON null. The body is the record itself,
// although it is sent under the patch media type. A 400 has its own entry, which pairs a text body
// with a fixed message.
Engine::Task<TextResponse> StreamManagerApi::PostApiStreamAsync(std::shared_ptr<StreamDto> body,
                                                                Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("POST", "/api/Stream")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Stream creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

// The path ends in "?" because a Query call follows; paths without query parameters leave it off.
Engine::Task<TextResponse> StreamManagerApi::DeleteApiStreamAsync(
    Text streamId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("DELETE", "/api/Stream?")
                    .Query("streamId", streamId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Stream deletion."))
                    .OAuth(),
                std::move(cancellationToken));
}

// The result is a list of plain texts, hence Texts and not List, which holds pointers to records.
Engine::Task<ApiResponse<Texts>> StreamManagerApi::GetApiStreamUserAsync(
    Text userId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Texts>>("GET", "/api/Stream/User?")
                    .Query("userId", userId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Texts>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Shares its path with the GET and DELETE for users, so the HTTP method alone tells the POST
// apart.
Engine::Task<TextResponse> StreamManagerApi::PostApiStreamUserAsync(
    std::shared_ptr<AddUserStream> body, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("POST", "/api/Stream/User")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Subscription creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

// Both values go into the query, streamName first, and the request has no body.
Engine::Task<TextResponse> StreamManagerApi::DeleteApiStreamUserAsync(
    Text streamName, Text email, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("DELETE", "/api/Stream/User?")
                    .Query("streamName", streamName)
                    .Query("email", email)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Subscription creation."))
                    .OAuth(),
                std::move(cancellationToken));
}

// Decodes to UsersInStream records, unlike GetApiStreamUserAsync, which yields bare texts.
Engine::Task<ApiResponse<List<UsersInStream>>> StreamManagerApi::GetApiStreamUserListAsync(
    Text streamName, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<List<UsersInStream>>>("GET", "/api/Stream/User/List?")
                    .Query("streamName", streamName)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<UsersInStream>>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
