/*
 * Describes each request on diagnostic releases as a single Operation and passes it to Send, which
 * returns the task the caller waits on. The calls that answer with releases share one alias and
 * one decoder, so a change to the record's decoding reaches the full list and both status calls
 * together. Creation and deletion expect a bare 204 instead.
 */
#include "service/clients/release/DiagnosticReleaseManagerApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
using ReleasesResponse = ApiResponse<List<DiagnosticRelease>>;
}  // namespace

Engine::Task<ReleasesResponse> DiagnosticReleaseManagerApi::GetApiDiagnosticReleaseAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<ReleasesResponse>("GET", "/api/DiagnosticRelease")
                    .Accept("application/json")
                    .On({200}, Decoded<List<DiagnosticRelease>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> DiagnosticReleaseManagerApi::PostApiDiagnosticReleaseAsync(
    std::shared_ptr<DiagnosticRelease> body, Engine::CancellationToken cancellationToken) {
    // Only 204 is mapped to success, so a 200 from the service would not count as a created
    // release.
    return Send(Operation<ApiResponse<>>("POST", "/api/DiagnosticRelease")
                    .Json("body", std::move(body), "application/json")
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> DiagnosticReleaseManagerApi::DeleteApiDiagnosticReleaseAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    // The 400 entry reads the service's text and attaches it to a failure; it never turns the
    // deletion into a result.
    return Send(Operation<ApiResponse<>>("DELETE", "/api/DiagnosticRelease?")
                    .Query("id", id)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>("Error in execution. Header: [ErrorCode:<error_code>]"))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<Countries>>> DiagnosticReleaseManagerApi::GetApiDiagnosticReleaseCountriesAsync(
    Engine::CancellationToken cancellationToken) {
    // The one operation in this class without OAuth(), which is why 401 and 403 have no handling
    // of their own here.
    return Send(Operation<ApiResponse<List<Countries>>>("GET", "/api/DiagnosticRelease/Countries")
                    .Accept("application/json")
                    .On({200}, Decoded<List<Countries>>()),
                std::move(cancellationToken));
}

Engine::Task<ReleasesResponse> DiagnosticReleaseManagerApi::GetApiDiagnosticReleaseStatusAsync(
    Text releaseId, Text subscriptionLevelId, Text countryId, Engine::CancellationToken cancellationToken) {
    // The three identifiers share the type Text, so the compiler accepts them in any order. A
    // country passed first would travel as releaseId.
    return Send(Operation<ReleasesResponse>("GET", "/api/DiagnosticRelease/Status?")
                    .Query("releaseId", releaseId)
                    .Query("subscriptionLevelId", subscriptionLevelId)
                    .Query("countryId", countryId)
                    .Accept("application/json")
                    .On({200}, Decoded<List<DiagnosticRelease>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ReleasesResponse> DiagnosticReleaseManagerApi::PutApiDiagnosticReleaseStatusAsync(
    Text releaseId, Text subscriptionLevelId, Text countryId, Engine::CancellationToken cancellationToken) {
    // No status value is sent: the three identifiers are the whole input, and the body stays empty
    // under a JSON content type. The answer is a list of releases, as for the read.
    return Send(Operation<ReleasesResponse>("PUT", "/api/DiagnosticRelease/Status?")
                    .Query("releaseId", releaseId)
                    .Query("subscriptionLevelId", subscriptionLevelId)
                    .Query("countryId", countryId)
                    .Empty("application/json")
                    .Accept("application/json")
                    .On({200}, Decoded<List<DiagnosticRelease>>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
