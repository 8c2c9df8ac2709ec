/*
 * Describes the requests for regions, their countries and their prices through three shared
 * helpers: one lists, one writes and one removes. A public method picks the path and record type,
 * and the helper builds the Operation and returns the task from Send. None of these functions is a
 * coroutine, so their own parameters do not stay alive while the request runs; what the request
 * needs has to be handed over before they return.
 */
#include "service/clients/commerce/BlocManagerApi.h"

namespace Tavrisk {

// T appears only in the return type and cannot be deduced, so callers name it, as in ListAt<Bloc>.
// The result can tell an absent list from an empty one.
template <class T>
Engine::Task<ApiResponse<BlocManagerApi::List<T>>> BlocManagerApi::ListAt(
    std::string path, Engine::CancellationToken cancellationToken) const {
    return Send(Operation<ApiResponse<List<T>>>("GET", std::move(path))
                    .Accept("application/json")
                    .On({200}, Decoded<List<T>>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Creations and the change succeed on 204 alone and name no media type to accept.
template <class T>
Engine::Task<ApiResponse<>> BlocManagerApi::WriteAt(std::string verb, std::string path,
                                                    std::shared_ptr<T> body,
                                                    Engine::CancellationToken cancellationToken) const {
    // T is deduced from the body, so one helper serves all three record types. The verb is a
    // parameter because creation and change differ in nothing else.
    return Send(Operation<ApiResponse<>>(std::move(verb), std::move(path))
                    .Json("body", std::move(body))
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

// Removals accept nothing in particular, yet decode a 400 body as a JSON text.
Engine::Task<ApiResponse<>> BlocManagerApi::RemoveAt(std::string path, const std::optional<std::string>& id,
                                                     Engine::CancellationToken cancellationToken) const {
    // The id is a reference to the caller's parameter, which does not outlive the call, so nothing
    // that runs later may hold on to it. The 400 message is fixed text: its <error_code> part is
    // not filled in here.
    return Send(Operation<ApiResponse<>>("DELETE", std::move(path))
                    .Query("id", id)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<std::optional<std::string>>(
                                   "Error in execution. Header: [ErrorCode:<error_code>]"))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<BlocManagerApi::List<Bloc>>> BlocManagerApi::GetApiBlocAsync(
    Engine::CancellationToken cancellationToken) {
    return ListAt<Bloc>("/api/Bloc", std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> BlocManagerApi::PostApiBlocAsync(std::shared_ptr<Bloc> body,
                                                             Engine::CancellationToken cancellationToken) {
    return WriteAt("POST", "/api/Bloc", std::move(body), std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> BlocManagerApi::PutApiBlocAsync(std::shared_ptr<Bloc> body,
                                                            Engine::CancellationToken cancellationToken) {
    // Same path and record as creation, so PUT alone marks this as a change. No id goes into the
    // path or query; the body is all that can tell which region is meant.
    return WriteAt("PUT", "/api/Bloc", std::move(body), std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> BlocManagerApi::DeleteApiBlocAsync(std::optional<std::string> id,
                                                               Engine::CancellationToken cancellationToken) {
    return RemoveAt("/api/Bloc", id, std::move(cancellationToken));
}

Engine::Task<ApiResponse<BlocManagerApi::List<BlocCountry>>> BlocManagerApi::GetApiBlocCountryAsync(
    Engine::CancellationToken cancellationToken) {
    return ListAt<BlocCountry>("/api/Bloc/Country", std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> BlocManagerApi::PostApiBlocCountryAsync(
    std::shared_ptr<BlocCountry> body, Engine::CancellationToken cancellationToken) {
    return WriteAt("POST", "/api/Bloc/Country", std::move(body), std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> BlocManagerApi::DeleteApiBlocCountryAsync(
    std::optional<std::string> id, Engine::CancellationToken cancellationToken) {
    // With the id "x1" this becomes DELETE "/api/Bloc/Country?id=x1". The id carries no record
    // type, so the path alone says which family it belongs to.
    return RemoveAt("/api/Bloc/Country", id, std::move(cancellationToken));
}

Engine::Task<ApiResponse<BlocManagerApi::List<BlocPrice>>> BlocManagerApi::GetApiBlocPriceAsync(
    Engine::CancellationToken cancellationToken) {
    return ListAt<BlocPrice>("/api/Bloc/Price", std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> BlocManagerApi::PostApiBlocPriceAsync(
    std::shared_ptr<BlocPrice> body, Engine::CancellationToken cancellationToken) {
    // The BlocPrice type of the body does not choose the address; path and record have to be kept
    // matched by hand here.
    return WriteAt("POST", "/api/Bloc/Price", std::move(body), std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> BlocManagerApi::DeleteApiBlocPriceAsync(
    std::optional<std::string> id, Engine::CancellationToken cancellationToken) {
    return RemoveAt("/api/Bloc/Price", id, std::move(cancellationToken));
}

}  // namespace Tavrisk
