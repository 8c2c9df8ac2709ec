// StaticState: the process-wide state of the system (singletons, signed-in state, static events) registers a
// reset here, so that tests can start each case from a clean process state.
//
// Main thread only.
#pragma once

#include <functional>

namespace Engine::StaticState {

// Adds a reset. Holders register once, when they are first used.
void Register(std::function<void()> reset);

// Runs every registered reset (in the order of registration); for tests.
void ResetAll();

}  // namespace Engine::StaticState
