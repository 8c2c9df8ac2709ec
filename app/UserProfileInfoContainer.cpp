/*
 * Shows the user's name and avatar from user-data events. An event sets the name at once and the
 * avatar after a fetch, while a resume fetches the record and stores it, which leads back to the
 * same display path. Both fetches compare the session generation before and after the wait, so
 * that a late answer is not applied to another session.
 */
#include "app/UserProfileInfoContainer.h"

#include <exception>
#include <string>

#include "app/detail/FailureText.h"
#include "engine/core/Log.h"
#include "foundation/ByteConverter.h"
#include "service/access/UserApiController.h"
#include "service/core/UserAccount.h"

namespace Tavrisk {
namespace {

// The first character of a UTF-8 text (a whole code point), or nothing.
std::string FirstCharacter(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    // Continuation bytes have the form 10xxxxxx and belong to the character before them. For a
    // text starting with the bytes C3 89, the length grows from 1 to 2.
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return text.substr(0, length);
}

}  // namespace

void UserProfileInfoContainer::OnCreate() {
    // The callback captures this component, so OnDestroy has to remove it.
    userListener_ = UserAccount::OnUserDataChanged().AddListener(
        [this](const std::shared_ptr<UserDto>& user) { latest_ = UpdateUserDisplayInfo(user); });
}

void UserProfileInfoContainer::OnDestroy() {
    UserAccount::OnUserDataChanged().RemoveListener(userListener_);
}

void UserProfileInfoContainer::OnApplicationPause(bool paused) {
    if (!paused && UserAccount::AccessToken()) {
        RefreshUserData();
    }
}

Engine::Task<> UserProfileInfoContainer::UpdateUserDisplayInfo(std::shared_ptr<UserDto> userData) {
    if (!userData) {
        if (username) {
            username->SetText("");
        }
        if (thumbnail) {
            thumbnail->SetSprite(nullptr);
        }
        co_return;
    }
    const std::string first = userData->FirstName.value_or("");
    const std::string initial = FirstCharacter(userData->LastName.value_or(""));
    if (username) {
        // "Ana" and "Silva" show as "Ana S"; with no last name the separating space is dropped
        // too.
        username->SetText(initial.empty() ? first : first + " " + initial);
    }
    Engine::Handle<UserProfileInfoContainer> self = GetHandle<UserProfileInfoContainer>();
    const std::uint64_t session = UserAccount::Generation();
    try {
        const auto bytes = co_await UserApiController::GetUserThumbnailAsync();
        // The component, the image and the session may all have changed during the fetch, so each
        // is checked here. An empty answer leaves the present image in place.
        if (bytes && !bytes->empty() && self && self->thumbnail && UserAccount::Generation() == session) {
            self->thumbnail->SetSprite(Serialization::ByteConverter::BytesToSprite(*bytes));
        }
    } catch (const std::exception& e) {
        Engine::Log::Write(std::string("UserProfileInfoContainer: the avatar was not fetched: ") +
                           Detail::FailureText(e));
    }
}

Engine::Task<> UserProfileInfoContainer::RefreshUserData() {
    const std::uint64_t session = UserAccount::Generation();
    try {
        const auto answer = co_await UserApiController::GetUserDataAsync();
        // A record of a session that ended while it was on its way is not stored.
        if (UserAccount::Generation() == session) {
            UserAccount::SetUserData(answer.Result());
        }
    } catch (const std::exception& e) {
        Engine::Log::Write(std::string("UserProfileInfoContainer: the user record was not refreshed: ") +
                           Detail::FailureText(e));
    }
}

}  // namespace Tavrisk
