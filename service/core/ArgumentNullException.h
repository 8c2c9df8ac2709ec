// ArgumentNullException: a required argument was absent; names the parameter ("email", "swagger_Origin") when
// there is one. Thrown by the client operations before anything is sent. Any thread.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace Tavrisk {

class ArgumentNullException : public std::invalid_argument {
public:
    // An empty name for an argument error that names no parameter.
    explicit ArgumentNullException(const std::string& paramName = {})
        : std::invalid_argument(paramName.empty() ? "Value cannot be null."
                                                  : "Value cannot be null. (Parameter '" + paramName + "')"),
          paramName_(std::make_shared<const std::string>(paramName)) {}

    const std::string& ParamName() const noexcept { return *paramName_; }

private:
    std::shared_ptr<const std::string> paramName_;
};

}  // namespace Tavrisk
