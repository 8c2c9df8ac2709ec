// LoggableFailure: a failure that says for itself what the log may show of it.
//
// The engine writes failures that nobody observed to the log, and a failure's what() may hold what no log
// line may carry (a response body, which can hold personal data). A failure type that may hold such text
// derives from this interface as well as from its exception base; the log then shows `LogDescription()` (its
// type and, where it has one, a code) and never what(). Any thread.
#pragma once

#include <string>

namespace Engine {

class LoggableFailure {
public:
    virtual ~LoggableFailure() = default;
    // The type and a code, e.g. "Tavrisk::ApiException (status 500)"; never a body, token or address.
    virtual std::string LogDescription() const = 0;

protected:
    LoggableFailure() = default;
    LoggableFailure(const LoggableFailure&) = default;
    LoggableFailure& operator=(const LoggableFailure&) = default;
};

}  // namespace Engine
