// UserProfileInfoContainer: the profile display: the signed-in user's first name and last initial, and the
// user's avatar.
//
// It follows UserAccount::OnUserDataChanged from its creation step until it is destroyed: a record shows
// "<first name> <initial>" and fetches the avatar (kept when none comes); a cleared record (logout) empties
// the name and the image and fetches nothing. An avatar that arrives after the session ended is dropped.
// When the app resumes while signed in, the user record is fetched again and stored, which shows it anew;
// failures of that background work are only logged.
//
// Main thread only; every await continues there.
#pragma once

#include <memory>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "service/records/UserDto.h"

namespace Tavrisk {

class UserProfileInfoContainer : public Engine::Component {
public:
    // ---- Set in the scene ----
    Engine::Handle<Engine::Text> username;
    Engine::Handle<Engine::Image> thumbnail;

    void OnCreate() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    Engine::Task<> UpdateUserDisplayInfo(std::shared_ptr<UserDto> userData);
    // The resume refresh (also what a resume runs).
    Engine::Task<> RefreshUserData();
    // The display update started last (its avatar fetch), so that a caller can wait for it.
    const Engine::Task<>& latestUpdate() const { return latest_; }

private:
    Engine::Task<> latest_;
    Engine::ListenerToken userListener_;
};

}  // namespace Tavrisk
