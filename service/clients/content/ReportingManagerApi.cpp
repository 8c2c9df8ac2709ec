/*
 * Turns each report call into one GET description and hands it to Send with the caller's token;
 * both decode a 200 as a JSON list of RoleDefinition and take their sign-in failures from OAuth.
 */
#include "service/clients/content/ReportingManagerApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using ReportResponse = ApiResponse<List<RoleDefinition>>;
}  // namespace

// monthCount is not range-checked here, so 0 or -3 goes into the query as given.
Engine::Task<ReportResponse> ReportingManagerApi::GetApiReportingMauAsync(
    std::int32_t monthCount, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ReportResponse>("GET", "/api/Reporting/MAU?")
                    .Query("monthCount", monthCount)
                    .Accept("application/json")
                    .On({200}, Decoded<List<RoleDefinition>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ReportResponse> ReportingManagerApi::GetApiReportingSignupsMonthAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<ReportResponse>("GET", "/api/Reporting/Signups/Month")
                    .Accept("application/json")
                    .On({200}, Decoded<List<RoleDefinition>>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
