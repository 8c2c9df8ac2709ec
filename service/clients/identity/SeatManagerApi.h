// SeatManagerApi: the REST client of the service's seats ("/api/Seats"): read all seats or one, change a
// seat, and read the seats of a subscription. Every operation asks for "text/plain" and still decodes its
// answer as JSON.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. No request carries
// "Authorization". A client may serve several calls at once; set its properties from one thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ClientBase.h"
#include "service/records/SeatDto.h"

namespace Tavrisk {

class SeatManagerApi : public ClientBase {
public:
    using Seats = std::optional<std::vector<std::shared_ptr<SeatDto>>>;

    // GET "/api/Seats?seatId=": every seat, or the one named ("seatId" left out when absent).
    virtual Engine::Task<ApiResponse<Seats>> GetApiSeatsAsync(
        std::optional<std::string> seatId, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/Seats" with the seat ("application/json-patch+json"; an absent body is null); the answer is a
    // JSON string.
    virtual Engine::Task<ApiResponse<std::optional<std::string>>> PutApiSeatsAsync(
        std::shared_ptr<SeatDto> body, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Seats/Subscription?subscriptionId=".
    virtual Engine::Task<ApiResponse<Seats>> GetApiSeatsSubscriptionAsync(
        std::optional<std::string> subscriptionId, Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
