// The commerce records: how their bodies bind (absent, null and present members, the optional seat counts,
// the payment provider's own keys in other letter case, arrays where one record belongs, lists named like
// single records, amounts beyond what a double holds), and the round trip of every record.
#include <gtest/gtest.h>

#include "service/records/AddSubscription.h"
#include "service/records/Address.h"
#include "service/records/DiagnosticDto.h"
#include "service/records/FeatureDto.h"
#include "service/records/ModifySubscription.h"
#include "service/records/PriceIdAddress.h"
#include "service/records/PriceStripe.h"
#include "service/records/ProductDto.h"
#include "service/records/ProductStripe.h"
#include "service/records/SetupIntentError.h"
#include "service/records/StripeCheckoutDiscount.h"
#include "service/records/StripeCheckoutSubscription.h"
#include "service/records/StripeCheckoutSubscriptionResponse.h"
#include "service/records/StripeInvoice.h"
#include "service/records/StripeInvoiceItem.h"
#include "service/records/SubscriptionAddonResponse.h"
#include "service/records/SubscriptionDefinition.h"
#include "service/records/SubscriptionItemResponse.h"
#include "tests/records/RecordRoundTrip.h"

namespace JB = Tavrisk::JsonBinding;
using RecordRoundTrip::BindingCase;
using RecordRoundTrip::ReadThenWrite;

namespace {

// These read a JSON body into a record and write the record out again, so a case can state both
// sides as text. A member that was skipped, defaulted or bound under another spelling shows up as
// a difference between the two. The seat counts of this record tell "no value" from 0: absent ones
// are not written, while 0 is.
const auto kModify = ReadThenWrite<Tavrisk::ModifySubscription>;
// CancelAtPeriodEnd is a plain bool here, so it is written as false even when the body does not
// mention it. That is why it appears in every expected text of this record, and why null, which a
// seat count accepts, is a failure for it.
const auto kDefinition = ReadThenWrite<Tavrisk::SubscriptionDefinition>;
// Matching ignores letter case but not underscores: "POSTAL_CODE" fills postal_code, while
// "PostalCode" matches no key and is skipped without an error, leaving an empty address. Members
// are written in declared order, not in the order read: line1 comes first in that body and last in
// the result.
const auto kPriceAddress = ReadThenWrite<Tavrisk::PriceIdAddress>;
// Null is treated member by member. tax is optional, so null leaves it out of the result; total
// and date_paid must have a value, so null fails and the error names the member. Inside line_items
// a null entry is kept as null, and an entry whose description is null becomes an empty object.
const auto kInvoice = ReadThenWrite<Tavrisk::StripeInvoice>;
// 9007199254740993 is 2^53 + 1, the first whole number that a double cannot hold; passing through
// one would give ...992. A fraction such as 19.99 is refused, not rounded. Discount may be absent
// but not null, although DurationInMonths inside it accepts null and is then left out.
const auto kCheckout = ReadThenWrite<Tavrisk::StripeCheckoutSubscriptionResponse>;
// A list member takes an array only: one price object in place of the array fails and is not
// wrapped into a list. IntervalCount is missing from the body but comes back as 0, because it is
// not optional.
const auto kProduct = ReadThenWrite<Tavrisk::ProductStripe>;
// Used for the error path inside a list: the failure names the element as well as the member,
// counting from 0, so the number in second place is reported as "CountryIds[1]".
const auto kDiagnostic = ReadThenWrite<Tavrisk::DiagnosticDto>;

// What an invoice writes when a body sets neither member: the earliest date and a total of 0. The
// braces are left off so that a case can append further members before closing the object, as the
// one with null lines does.
const std::string kInvoiceDefaults = R"("date_paid":"0001-01-01T00:00:00+00:00","total":0)";

// Built on the first call and then kept, so the returned reference stays valid for the whole run.
// Being built that late also means that the constants above are already initialised when the cases
// copy them.
const std::vector<BindingCase>& CommerceCases() {
    // A case gives its name, the read-and-write function, the body, and the text expected back.
    // Where reading must fail, the expected text is nullopt and one more entry gives the path of
    // the member at fault. Expected texts include the members that are written without being set,
    // such as "Total":0, so adding a non-optional member to a record changes every successful case
    // of that record.
    static const std::vector<BindingCase> cases = {
        // Seat counts are optional: left out when they have no value, null reads as none.
        {"seat counts without value are left out", kModify, R"({"State":"active"})", R"({"State":"active"})"},
        {"seat counts with value are written, 0 included", kModify, R"({"Desktop":0,"Mobile":3})",
         R"({"Desktop":0,"Mobile":3})"},
        {"null seat count reads none", kDefinition, R"({"Desktop":null,"Mobile":2})",
         R"({"CancelAtPeriodEnd":false,"Mobile":2})"},
        {"null bool fails", kDefinition, R"({"CancelAtPeriodEnd":null})", std::nullopt, "CancelAtPeriodEnd"},
        {"add-ons bind as a list", kDefinition, R"({"items":[{"quantity":2,"ProductReference":"p"}]})",
         R"({"CancelAtPeriodEnd":false,"Items":[{"Quantity":2,"ProductReference":"p"}]})"},
        {"add-ons given one record fail", kDefinition, R"({"Items":{"Quantity":2}})", std::nullopt, "Items"},
        {"renewal date keeps its offset", kDefinition, R"({"RenewalDate":"2024-01-31T23:59:59+09:00"})",
         R"({"CancelAtPeriodEnd":false,"RenewalDate":"2024-01-31T23:59:59+09:00"})"},
        // The provider's own keys bind whatever their letter case, and are written as declared.
        {"address keys bind in other letter case", kPriceAddress,
         R"({"PriceId":"p","Address":{"Line1":"1 Main St","POSTAL_CODE":"9","city":"C"}})",
         R"({"priceId":"p","address":{"city":"C","postal_code":"9","line1":"1 Main St"}})"},
        {"member name in place of a key with underscore is skipped", kPriceAddress,
         R"({"address":{"PostalCode":"9"}})", R"({"address":{}})"},
        {"address given an array fails", kPriceAddress, R"({"address":[]})", std::nullopt, "address"},
        {"invoice keys fill all seven members", kInvoice,
         R"({"invoice_number":"in_1","date_paid":"2023-05-04T10:11:12+02:00","total":1999,"tax":0,)"
         R"("currency":"eur","pdf_url":"https://127.0.0.1/i.pdf","line_items":[{"description":"Pro"}]})",
         R"({"invoice_number":"in_1","date_paid":"2023-05-04T10:11:12+02:00","total":1999,"tax":0,)"
         R"("currency":"eur","pdf_url":"https://127.0.0.1/i.pdf","line_items":[{"description":"Pro"}]})"},
        {"null tax reads none", kInvoice, R"({"tax":null})", "{" + kInvoiceDefaults + "}"},
        {"null total fails", kInvoice, R"({"total":null})", std::nullopt, "total"},
        {"null date paid fails", kInvoice, R"({"date_paid":null})", std::nullopt, "date_paid"},
        {"invoice keys bind in other letter case", kInvoice, R"({"Invoice_Number":"in_2","TOTAL":5})",
         R"({"invoice_number":"in_2","date_paid":"0001-01-01T00:00:00+00:00","total":5})"},
        {"null line text and null line read", kInvoice, R"({"line_items":[{"description":null},null]})",
         "{" + kInvoiceDefaults + R"(,"line_items":[{},null]})"},
        // Amounts are whole 64-bit numbers, never scaled nor passed through a double.
        {"amount beyond a double's precision reads exactly", kCheckout, R"({"Total":9007199254740993})",
         R"({"Total":9007199254740993})"},
        {"amount with a fraction fails", kCheckout, R"({"Total":19.99})", std::nullopt, "Total"},
        {"discount reads", kCheckout, R"({"Discount":{"TotalDiscount":-5,"DurationInMonths":null}})",
         R"({"Total":0,"Discount":{"TotalDiscount":-5}})"},
        {"null discount fails", kCheckout, R"({"Discount":null})", std::nullopt, "Discount"},
        {"discount given an array fails", kCheckout, R"({"Discount":[{}]})", std::nullopt, "Discount"},
        // Product listings.
        {"feature and price lists bind", kProduct,
         R"({"FeatureList":[{"Name":"3D"}],"PriceList":[{"Interval":"month","PriceDecimal":990}]})",
         R"({"FeatureList":[{"Name":"3D"}],"PriceList":[{"Interval":"month","IntervalCount":0,)"
         R"("PriceDecimal":990}]})"},
        {"price list given one record fails", kProduct, R"({"PriceList":{"PriceId":"p"}})", std::nullopt,
         "PriceList"},
        {"number in a list of texts fails", kDiagnostic, R"({"CountryIds":["DE",1]})", std::nullopt,
         "CountryIds[1]"},
    };
    return cases;
}

}  // namespace

TEST(CommerceRecordsTest, BodiesBindByTheRulesOfEachMember) {
    // Runs the whole table in one test, so the name in each case is what tells a failing one from
    // the rest.
    RecordRoundTrip::RunCases(CommerceCases());
}

// ---------------------------------------------------------------------------------------------------------------
// Every record
// ---------------------------------------------------------------------------------------------------------------

RECORD_EXPECTATION(AddSubscription, R"({})", "Email", "ProductName", "SubscriptionLevel", "State",
                   "RenewalDate")
RECORD_EXPECTATION(ModifySubscription, R"({})", "SubscriptionLevel", "State", "RenewalDate", "Desktop",
                   "Mobile")
RECORD_EXPECTATION(SubscriptionDefinition, R"({"CancelAtPeriodEnd":false})", "Id", "UserId", "ProductName",
                   "SubscriptionLevel", "CancelAtPeriodEnd", "StripeId", "State", "RenewalDate", "Desktop",
                   "Mobile", "Items")
RECORD_EXPECTATION(SubscriptionItemResponse, R"({"Quantity":0})", "Quantity", "Id", "ProductReference")
RECORD_EXPECTATION(ProductDto, R"({})", "Id", "Name", "Description")
RECORD_EXPECTATION(StripeCheckoutSubscription, R"({})", "PriceId", "AddonList", "PromotionalCode")
RECORD_EXPECTATION(StripeCheckoutSubscriptionResponse, R"({"Total":0})", "Total", "Currency",
                   "PaymentIntentClientSecret", "SetupIntentClientSecret", "Description", "Interval",
                   "InvoiceId", "SubscriptionId", "Discount")
RECORD_EXPECTATION(StripeCheckoutDiscount, R"({"TotalDiscount":0})", "TotalDiscount", "PromotionCode",
                   "Duration", "DurationInMonths")
RECORD_EXPECTATION(StripeInvoice, R"({"date_paid":"0001-01-01T00:00:00+00:00","total":0})", "invoice_number",
                   "date_paid", "total", "tax", "currency", "pdf_url", "line_items")
RECORD_EXPECTATION(StripeInvoiceItem, R"({})", "description")
RECORD_EXPECTATION(ProductStripe, R"({})", "ProductName", "SubscriptionLevel", "NonConformityId",
                   "Description", "FeatureList", "PriceList")
RECORD_EXPECTATION(PriceStripe, R"({"IntervalCount":0,"PriceDecimal":0})", "Interval", "IntervalCount",
                   "PriceDecimal", "Currency", "PriceId")
RECORD_EXPECTATION(FeatureDto, R"({})", "Id", "Name", "Description")
RECORD_EXPECTATION(PriceIdAddress, R"({})", "priceId", "address")
RECORD_EXPECTATION(Address, R"({})", "city", "state", "country", "postal_code", "line1", "line2")
RECORD_EXPECTATION(SetupIntentError, R"({"Processed":false})", "Message", "Processed")
RECORD_EXPECTATION(DiagnosticDto, R"({})", "SubscriptionLevel", "CountryIds")
RECORD_EXPECTATION(SubscriptionAddonResponse, R"({"Monthly":false})", "AddonId", "Id", "Text", "Monthly",
                   "Level")

namespace RecordRoundTrip {

using CommerceRecords =
    testing::Types<Tavrisk::AddSubscription, Tavrisk::ModifySubscription, Tavrisk::SubscriptionDefinition,
                   Tavrisk::SubscriptionItemResponse, Tavrisk::ProductDto,
                   Tavrisk::StripeCheckoutSubscription, Tavrisk::StripeCheckoutSubscriptionResponse,
                   Tavrisk::StripeCheckoutDiscount, Tavrisk::StripeInvoice, Tavrisk::StripeInvoiceItem,
                   Tavrisk::ProductStripe, Tavrisk::PriceStripe, Tavrisk::FeatureDto, Tavrisk::PriceIdAddress,
                   Tavrisk::Address, Tavrisk::SetupIntentError, Tavrisk::DiagnosticDto,
                   Tavrisk::SubscriptionAddonResponse>;
// Runs the shared round-trip tests once for each type in the list, with RecordNames supplying the
// readable part of the test names. The list and the RECORD_EXPECTATION entries above cover the
// same 18 records, so a new record needs an entry in both. An entry gives the body of a record
// with nothing set, then its keys as written. The instantiation sits in the RecordRoundTrip
// namespace because googletest needs it where the typed suite is declared.
INSTANTIATE_TYPED_TEST_SUITE_P(Commerce, RecordRoundTripTest, CommerceRecords, RecordNames);

}  // namespace RecordRoundTrip
