/*
 * Reads, creates, replaces and deletes sessions, with one request for each call. A single session
 * is addressed by its code as a path segment, and the record travels as JSON in both directions.
 * Success is a 200 throughout, even where no body is read, and no chain adds OAuth() or a failing
 * handler.
 */
#include "service/clients/content/OrlaSessionsApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
using SessionResponse = ApiResponse<std::shared_ptr<AnatomySessionDto>>;
}  // namespace

Engine::Task<ApiResponse<List<AnatomySessionDto>>> OrlaSessionsApi::GetOrlaSessionsAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<List<AnatomySessionDto>>>("GET", "/OrlaSessions")
                    .Accept("text/plain")
                    .On({200}, Decoded<List<AnatomySessionDto>>()),
                std::move(cancellationToken));
}

// Yields the session from the answer as a new object; the one passed in is not updated.
Engine::Task<SessionResponse> OrlaSessionsApi::PostOrlaSessionsAsync(
    std::shared_ptr<AnatomySessionDto> body, Engine::CancellationToken cancellationToken) {
    // Presence::Optional lets a null body through instead of refusing it.
    return Send(Operation<SessionResponse>("POST", "/OrlaSessions")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<std::shared_ptr<AnatomySessionDto>>()),
                std::move(cancellationToken));
}

Engine::Task<SessionResponse> OrlaSessionsApi::GetOrlaSessions_codeAsync(
    Text code, Engine::CancellationToken cancellationToken) {
    return Send(Operation<SessionResponse>("GET", "/OrlaSessions/{code}")
                    .Path("code", code)
                    .Accept("text/plain")
                    .On({200}, Decoded<std::shared_ptr<AnatomySessionDto>>()),
                std::move(cancellationToken));
}

// The code in the address selects the session, whatever the body holds, and success brings no
// record back.
Engine::Task<ApiResponse<>> OrlaSessionsApi::PutOrlaSessions_codeAsync(
    Text code, std::shared_ptr<AnatomySessionDto> body, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<>>("PUT", "/OrlaSessions/{code}")
                    .Path("code", code)
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .On({200}, NoResult()),
                std::move(cancellationToken));
}

// Expects 200, not the 204 that deletions in ChangelogManagerApi rely on.
Engine::Task<ApiResponse<>> OrlaSessionsApi::DeleteOrlaSessions_codeAsync(
    Text code, Engine::CancellationToken cancellationToken) {
    return Send(
        Operation<ApiResponse<>>("DELETE", "/OrlaSessions/{code}").Path("code", code).On({200}, NoResult()),
        std::move(cancellationToken));
}

}  // namespace Tavrisk
