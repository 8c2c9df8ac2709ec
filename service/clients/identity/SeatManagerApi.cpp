/*
 * Describes two reads and one change of seats. The reads share the Seats type, so a single seat
 * also arrives as a list; the change answers with a text and is the only one to list 400.
 */
#include "service/clients/identity/SeatManagerApi.h"

namespace Tavrisk {
namespace {
using Text = std::optional<std::string>;
}  // namespace

// Pass std::nullopt to ask for every seat; an empty text is a given value, not an absent one.
Engine::Task<ApiResponse<SeatManagerApi::Seats>> SeatManagerApi::GetApiSeatsAsync(
    Text seatId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Seats>>("GET", "/api/Seats?")
                    .Query("seatId", seatId, Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Seats>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Despite the patch media type, the body is one SeatDto object and not an array of patch
// operations.
Engine::Task<ApiResponse<Text>> SeatManagerApi::PutApiSeatsAsync(
    std::shared_ptr<SeatDto> body, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Text>>("PUT", "/api/Seats")
                    .Json("body", std::move(body), "application/json-patch+json", Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error occurred in the Seat modification."))
                    .OAuth(),
                std::move(cancellationToken));
}

// Unlike seatId above, subscriptionId is not marked optional.
Engine::Task<ApiResponse<SeatManagerApi::Seats>> SeatManagerApi::GetApiSeatsSubscriptionAsync(
    Text subscriptionId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Seats>>("GET", "/api/Seats/Subscription?")
                    .Query("subscriptionId", subscriptionId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Seats>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
