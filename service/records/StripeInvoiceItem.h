// StripeInvoiceItem: one line of a StripeInvoice.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct StripeInvoiceItem {
    std::optional<std::string> Description;
};

TAVRISK_JSON_RECORD(StripeInvoiceItem, TAVRISK_JSON_KEYED(Description, "description"))

}  // namespace Tavrisk
