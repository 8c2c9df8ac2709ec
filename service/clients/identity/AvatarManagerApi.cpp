/*
 * Describes the read, upload and removal of one user's avatar on a single path, told apart by the
 * HTTP method. A 200 is decoded into an optional text in all three, although they ask for
 * "text/plain".
 */
#include "service/clients/identity/AvatarManagerApi.h"

namespace Tavrisk {
namespace {
using Text = std::optional<std::string>;
}  // namespace

// Only the read lists 400, with the decoded text attached to the failure; on upload and removal a
// 400 is an unexpected status.
Engine::Task<ApiResponse<Text>> AvatarManagerApi::GetApiAvatarAsync(
    Text userId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Text>>("GET", "/api/Avatar?")
                    .Query("userId", userId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Request failed."))
                    .OAuth(),
                std::move(cancellationToken));
}

// The form part takes over this reference to the file. A caller that keeps its own pointer must
// not count on the stream afterwards.
Engine::Task<ApiResponse<Text>> AvatarManagerApi::PostApiAvatarAsync(
    Text userId, std::shared_ptr<FileParameter> file, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Text>>("POST", "/api/Avatar?")
                    .Query("userId", userId)
                    .File("file", std::move(file))
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<Text>> AvatarManagerApi::DeleteApiAvatarAsync(
    Text userId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Text>>("DELETE", "/api/Avatar?")
                    .Query("userId", userId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
