#include "service/access/ApiWrapper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "foundation/EnumHelper.h"
#include "foundation/PopupMessage.h"
#include "foundation/WebMessages.h"
#include "service/access/UserApi.h"
#include "service/records/RefreshToken.h"

namespace Tavrisk {
namespace {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// The failure's type and status only: its message may carry the body, and a body may carry a token.
std::string Describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException<>& e) {
        return TypeName(typeid(e)) + ", ErrorCode " + std::to_string(e.ErrorCode());
    } catch (const std::exception& e) {
        return TypeName(typeid(e));
    } catch (...) {
        return "an unknown failure";
    }
}

}  // namespace

ApiException<> ApiWrapper::Offline() {
    using Messages::WebMessages;
    const std::string body = WebMessages::Bodies.at(WebMessages::Headers::NO_INTERNET_CONNECTION);
    if (const Engine::Handle<PopupMessage> popup = PopupMessage::Message()) {
        try {
            popup->CreateMessage(body, "Close", true);
        } catch (const std::exception& e) {
            // The caller still learns it is offline from the failure below.
            Engine::Log::Write(std::string("The offline window could not be shown: ") + e.what());
        }
    }
    return ApiException<>(EnumHelper::ToEnumString(WebMessages::Headers::NO_INTERNET_CONNECTION), 0, body,
                          std::nullopt);
}

std::optional<Engine::Task<void>>& ApiWrapper::Running() {
    static std::optional<Engine::Task<void>> running;
    return running;
}

void ApiWrapper::RefreshTokenAsync() {
    if (Running()) {
        return;  // the one running stores tokens for every caller
    }
    // Runs on by itself; it catches its own failures, so nothing is lost when nobody awaits it.
    Engine::Task<void> started = Refresh();
    if (!started.IsCompleted()) {
        Running() = std::move(started);
    }
}

Engine::Task<void> ApiWrapper::Refresh() {
    const std::uint64_t generation = UserAccount::Generation();
    UserApi api;
    // Main thread: the end of this refresh lets the next one start.
    struct Ended {
        ~Ended() { Running().reset(); }
    } ended;
    try {
        const auto answer = co_await Carry(
            [&api] {
                auto body = std::make_shared<RefreshToken>();
                body->Token = UserAccount::RefreshToken();
                return api.PostApiMeRefreshTokenAsync(body);
            },
            true);
        if (UserAccount::Generation() != generation) {
            // Signed out while it ran: these tokens belong to nobody now.
            Engine::Log::Write("Token refresh dropped: the user signed out while it ran.");
            co_return;
        }
        const std::shared_ptr<GeneratedAccessToken>& token = answer.Result();
        if (!token->AccessToken || token->AccessToken->empty()) {
            // Storing it would sign the user out without a word; the tokens held may still serve.
            Engine::Log::Write("Token refresh failed: the answer carried no access token.");
            co_return;
        }
        UserAccount::SetUserAccessToken(token->AccessToken);
        UserAccount::RefreshToken() = token->RefreshToken;
        UserAccount::ExpiryDate() = GetTokenExpiryDate(token->ExpiresIn);
    } catch (...) {
        Engine::Log::Write("Token refresh failed: " + Describe(std::current_exception()));
    }
}

}  // namespace Tavrisk
