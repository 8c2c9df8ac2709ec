// FailureText: what a screen's log line may show of a failure: the description of a failure that describes
// itself for the log (never a response body), else its text. Any thread.
#pragma once

#include <exception>
#include <string>

#include "engine/async/LoggableFailure.h"

namespace Tavrisk::Detail {

inline std::string FailureText(const std::exception& failure) {
    if (const auto* loggable = dynamic_cast<const Engine::LoggableFailure*>(&failure)) {
        return loggable->LogDescription();
    }
    return failure.what();
}

}  // namespace Tavrisk::Detail
