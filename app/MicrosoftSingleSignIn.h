// MicrosoftSingleSignIn: a single sign-on with a Microsoft account through the federated sign-in service
// (scopes "email" and "profile"). Main thread only.
#pragma once

#include <string>

#include "app/BaseSingleSignIn.h"

namespace Tavrisk {

class MicrosoftSingleSignIn : public BaseSingleSignIn {
public:
    MicrosoftSingleSignIn() : BaseSingleSignIn(_additionalScopeTags) {}

protected:
    std::string GetSignInID() const override { return "microsoft.com"; }

private:
    static constexpr const char* _additionalScopeTags[] = {"profile"};
};

}  // namespace Tavrisk
