// GoogleSingleSignIn: a single sign-on with a Google account through the federated sign-in service (scopes
// "email" and "profile"). Main thread only.
#pragma once

#include <string>

#include "app/BaseSingleSignIn.h"

namespace Tavrisk {

class GoogleSingleSignIn : public BaseSingleSignIn {
public:
    GoogleSingleSignIn() : BaseSingleSignIn(_additionalScopeTags) {}

protected:
    std::string GetSignInID() const override { return "google.com"; }

private:
    static constexpr const char* _additionalScopeTags[] = {"profile"};
};

}  // namespace Tavrisk
