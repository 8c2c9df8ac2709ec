/*
 * Hands the fixed registration link to NetworkUtilities and keeps no state.
 */
#include "app/RegisterAccount.h"

#include "foundation/NetworkUtilities.h"

namespace Tavrisk {

void RegisterAccount::Register() {
    NetworkUtilities::OpenLink(NetworkUtilities::Urls::REGISTER_ACCOUNT);
}

}  // namespace Tavrisk
