// BlocManagerApi: the REST client of the service's price regions ("/api/Bloc"). A region is a Bloc; a
// BlocCountry places a country in a region and a BlocPrice attaches a Stripe price to one. Regions can be
// listed, created, changed and removed; countries and prices listed, created and removed. Like operations of
// the three families differ only in path and record.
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
#include "service/records/Bloc.h"
#include "service/records/BlocCountry.h"
#include "service/records/BlocPrice.h"

namespace Tavrisk {

class BlocManagerApi : public ClientBase {
public:
    template <class T>
    using List = std::optional<std::vector<std::shared_ptr<T>>>;

    // ---- Regions: GET, POST, PUT "/api/Bloc" and DELETE "/api/Bloc?id="
    virtual Engine::Task<ApiResponse<List<Bloc>>> GetApiBlocAsync(
        Engine::CancellationToken cancellationToken = {});
    virtual Engine::Task<ApiResponse<>> PostApiBlocAsync(std::shared_ptr<Bloc> body,
                                                         Engine::CancellationToken cancellationToken = {});
    virtual Engine::Task<ApiResponse<>> PutApiBlocAsync(std::shared_ptr<Bloc> body,
                                                        Engine::CancellationToken cancellationToken = {});
    virtual Engine::Task<ApiResponse<>> DeleteApiBlocAsync(std::optional<std::string> id,
                                                           Engine::CancellationToken cancellationToken = {});

    // ---- Countries of regions: GET, POST "/api/Bloc/Country" and DELETE "/api/Bloc/Country?id="
    virtual Engine::Task<ApiResponse<List<BlocCountry>>> GetApiBlocCountryAsync(
        Engine::CancellationToken cancellationToken = {});
    virtual Engine::Task<ApiResponse<>> PostApiBlocCountryAsync(
        std::shared_ptr<BlocCountry> body, Engine::CancellationToken cancellationToken = {});
    virtual Engine::Task<ApiResponse<>> DeleteApiBlocCountryAsync(
        std::optional<std::string> id, Engine::CancellationToken cancellationToken = {});

    // ---- Prices of regions: GET, POST "/api/Bloc/Price" and DELETE "/api/Bloc/Price?id="
    virtual Engine::Task<ApiResponse<List<BlocPrice>>> GetApiBlocPriceAsync(
        Engine::CancellationToken cancellationToken = {});
    virtual Engine::Task<ApiResponse<>> PostApiBlocPriceAsync(
        std::shared_ptr<BlocPrice> body, Engine::CancellationToken cancellationToken = {});
    virtual Engine::Task<ApiResponse<>> DeleteApiBlocPriceAsync(
        std::optional<std::string> id, Engine::CancellationToken cancellationToken = {});

private:
    // The shapes the three families share.
    template <class T>
    Engine::Task<ApiResponse<List<T>>> ListAt(std::string path,
                                              Engine::CancellationToken cancellationToken) const;
    template <class T>
    Engine::Task<ApiResponse<>> WriteAt(std::string verb, std::string path, std::shared_ptr<T> body,
                                        Engine::CancellationToken cancellationToken) const;
    Engine::Task<ApiResponse<>> RemoveAt(std::string path, const std::optional<std::string>& id,
                                         Engine::CancellationToken cancellationToken) const;
};

}  // namespace Tavrisk
