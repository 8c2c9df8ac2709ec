// StripeInvoice: one invoice of a subscription, under the payment provider's own keys.
//
// Amounts are integers as the service sends them: nothing here scales or converts them.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"
#include "service/records/StripeInvoiceItem.h"

namespace Tavrisk {

struct StripeInvoice {
    std::optional<std::string> Invoice_number;
    DateTimeOffset Date_paid;
    // In the units of Currency.
    std::int64_t Total = 0;
    // When there is tax.
    std::optional<std::int64_t> Tax;
    std::optional<std::string> Currency;
    // Address of the invoice document.
    std::optional<std::string> Pdf_url;
    std::optional<std::vector<std::shared_ptr<::Tavrisk::StripeInvoiceItem>>> Line_items;
};

TAVRISK_JSON_RECORD(StripeInvoice, TAVRISK_JSON_KEYED(Invoice_number, "invoice_number"),
                    TAVRISK_JSON_KEYED(Date_paid, "date_paid"), TAVRISK_JSON_KEYED(Total, "total"),
                    TAVRISK_JSON_KEYED(Tax, "tax"), TAVRISK_JSON_KEYED(Currency, "currency"),
                    TAVRISK_JSON_KEYED(Pdf_url, "pdf_url"), TAVRISK_JSON_KEYED(Line_items, "line_items"))

}  // namespace Tavrisk
