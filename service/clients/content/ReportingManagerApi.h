// ReportingManagerApi: the REST client of the service's usage reports ("/api/Reporting"): the monthly active
// users over a number of months and the sign-ups by month.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. Both reports are
// read as the service declares them, role definitions that keep only their name; no request carries
// "Authorization". A client may serve several calls at once; set its properties from one thread.
#pragma once

#include <cstdint>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/RoleDefinition.h"

namespace Tavrisk {

class ReportingManagerApi : public ClientBase {
public:
    // GET "/api/Reporting/MAU?monthCount=" (any number, zero and negative ones included).
    virtual Engine::Task<ApiResponse<Clients::List<RoleDefinition>>> GetApiReportingMauAsync(
        std::int32_t monthCount, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Reporting/Signups/Month".
    virtual Engine::Task<ApiResponse<Clients::List<RoleDefinition>>> GetApiReportingSignupsMonthAsync(
        Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
