// DiagnosticReleaseManagerApi: the REST client of the service's diagnostic releases
// ("/api/DiagnosticRelease"), which tie a release, a subscription level and a country together: lists,
// creates and deletes them, lists the countries, and reads or puts the status of one combination.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. The creation and
// the deletion succeed on 204 alone and send no Accept; the country list treats 401 and 403 as unexpected;
// no request carries "Authorization". A client may serve several calls at once; set its properties from one
// thread.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/Countries.h"
#include "service/records/DiagnosticRelease.h"

namespace Tavrisk {

class DiagnosticReleaseManagerApi : public ClientBase {
public:
    // GET "/api/DiagnosticRelease": every diagnostic release.
    virtual Engine::Task<ApiResponse<Clients::List<DiagnosticRelease>>> GetApiDiagnosticReleaseAsync(
        Engine::CancellationToken cancellationToken = {});
    // POST "/api/DiagnosticRelease" with the new diagnostic release.
    virtual Engine::Task<ApiResponse<>> PostApiDiagnosticReleaseAsync(
        std::shared_ptr<DiagnosticRelease> body, Engine::CancellationToken cancellationToken = {});
    // DELETE "/api/DiagnosticRelease?id=".
    virtual Engine::Task<ApiResponse<>> DeleteApiDiagnosticReleaseAsync(
        Clients::Text id, Engine::CancellationToken cancellationToken = {});
    // GET "/api/DiagnosticRelease/Countries": the countries the service knows.
    virtual Engine::Task<ApiResponse<Clients::List<Countries>>> GetApiDiagnosticReleaseCountriesAsync(
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/DiagnosticRelease/Status?releaseId=&subscriptionLevelId=&countryId=".
    virtual Engine::Task<ApiResponse<Clients::List<DiagnosticRelease>>> GetApiDiagnosticReleaseStatusAsync(
        Clients::Text releaseId, Clients::Text subscriptionLevelId, Clients::Text countryId,
        Engine::CancellationToken cancellationToken = {});
    // PUT "/api/DiagnosticRelease/Status?releaseId=&subscriptionLevelId=&countryId=" with an empty body.
    virtual Engine::Task<ApiResponse<Clients::List<DiagnosticRelease>>> PutApiDiagnosticReleaseStatusAsync(
        Clients::Text releaseId, Clients::Text subscriptionLevelId, Clients::Text countryId,
        Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
