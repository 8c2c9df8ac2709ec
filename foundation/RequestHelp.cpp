/*
 * Hands one fixed address to the shared link opener, keeping no state.
 */
#include "foundation/RequestHelp.h"

#include "foundation/NetworkUtilities.h"

namespace Tavrisk {

void RequestHelp::OpenSupport() {
    NetworkUtilities::OpenLink(NetworkUtilities::Urls::REQUEST_HELP);
}

}  // namespace Tavrisk
