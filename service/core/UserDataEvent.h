// UserDataEvent: the change event that carries the signed-in user's record (which may be null).
//
// Adds nothing to the engine's event; add, remove and raise behave as described in engine/Event.h. Main
// thread only.
#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "service/records/UserDto.h"

namespace Tavrisk::Events {

class UserDataEvent : public Engine::Event<std::shared_ptr<UserDto>> {
public:
    UserDataEvent() : Engine::Event<std::shared_ptr<UserDto>>() {}
};

}  // namespace Tavrisk::Events
