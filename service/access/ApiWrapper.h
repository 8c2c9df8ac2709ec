// ApiWrapper: the call wrapper through which the controllers send the app's REST calls, and the token side of
// the signed-in state.
//
// MakeApiCall(originalCall): probes connectivity first; offline it shows the offline window and fails with
// the ApiException "No Internet Connection" (ErrorCode 0, the window's body as response text) without
// invoking the call. Online it invokes the call; after a 401 it starts a token refresh without waiting for it
// and invokes the call once more at once (no second probe), handing back that attempt's outcome unchanged.
// Every other failure passes through unchanged. A carried call builds its request when invoked, so each
// attempt carries the access token held at that moment. `originalCall` is invoked at most twice and lives in
// the wrapper's frame until the call ends, so it may refer to the caller's client object.
//
// MakeAuthorisedApiCall(originalCall): starts a refresh first when UserAccount's expiry lies strictly before
// now, then runs MakeApiCall; the call still carries the old token.
//
// One refresh at a time: a service may take each refresh token only once, so refreshes started side by side
// would fail all but one. RefreshTokenAsync while a refresh runs starts none, and a call answered 401 while
// one runs waits for it and repeats with the tokens it stored (the call that starts a refresh repeats at
// once, as above). A 401 that arrives after a refresh has replaced the token the call carried starts no
// refresh: the call repeats with the new token.
//
// RefreshTokenAsync(): posts the refresh token to the account client through MakeApiCall (a 401 answer to it
// starts no further refresh), and on success stores the new access token, refresh token and expiry, unless
// the user signed out meanwhile (UserAccount::Generation). An answer without an access token is a failed
// refresh. Nothing waits for it; a failure is one log line that names the failure's type and status, never
// its body or a token.
//
// Main thread only: the callers run there, and every step after a wait continues there.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/async/Task.h"
#include "service/core/ApiException.h"
#include "service/core/ConnectionCheck.h"
#include "service/core/UserAccount.h"
#include "service/records/DateTime.h"

namespace Tavrisk {

class ApiWrapper {
public:
    ApiWrapper() = delete;

    // `F` is a callable without arguments that returns Engine::Task<ApiResponse<...>>.
    template <class F>
    static std::invoke_result_t<F&> MakeApiCall(F originalCall) {
        return Carry(std::move(originalCall), false);
    }

    template <class F>
    static std::invoke_result_t<F&> MakeAuthorisedApiCall(F originalCall) {
        if (UserAccount::IsExpired()) {
            RefreshTokenAsync();
        }
        return MakeApiCall(std::move(originalCall));
    }

    // The expiry to store for a token issued now with that lifetime: local now plus the lifetime less 60 s.
    static DateTime GetTokenExpiryDate(std::int32_t expiryTimeInSeconds) {
        return UserAccount::ExpiryAfter(expiryTimeInSeconds);
    }

    // Starts a token refresh and returns at its first wait; nothing can wait for it.
    static void RefreshTokenAsync();
    // Whether a refresh runs now: what must end before the service it talks to goes away.
    static bool IsRefreshing() { return Running().has_value(); }

private:
    // `refreshRequest`: the carried call is the refresh request itself, whose 401 starts no refresh.
    template <class F>
    static std::invoke_result_t<F&> Carry(F originalCall, bool refreshRequest);

    // The refresh that runs now, if one does.
    static std::optional<Engine::Task<void>>& Running();
    // Opens the offline window (when a pop-up component is there) and gives the offline failure.
    static ApiException<> Offline();
    static Engine::Task<void> Refresh();
};

template <class F>
std::invoke_result_t<F&> ApiWrapper::Carry(F originalCall, bool refreshRequest) {
    if (!co_await ConnectionCheck::InternetAvailable()) {
        throw Offline();
    }
    const std::optional<std::string> sentWith = UserAccount::AccessToken();
    try {
        co_return co_await originalCall();
    } catch (const ApiException<>& e) {
        if (e.ErrorCode() != 401) {
            throw;
        }
    }
    if (!refreshRequest) {
        if (const std::optional<Engine::Task<void>> running = Running()) {
            co_await *running;
        } else if (UserAccount::AccessToken() == sentWith) {
            RefreshTokenAsync();
        }
        // Otherwise the 401 was for a token that a refresh ended since has replaced: the repeat carries the
        // new one, and a second refresh would only spend the refresh token again.
    }
    co_return co_await originalCall();
}

}  // namespace Tavrisk
