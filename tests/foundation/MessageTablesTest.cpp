// Every header of every message table: its value, its title (the member text) and its body.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/ApiMessages.h"
#include "foundation/DeveloperMessages.h"
#include "foundation/DisclaimerMessages.h"
#include "foundation/EnumHelper.h"
#include "foundation/ForgotPasswordMessages.h"
#include "foundation/GenericMessages.h"
#include "foundation/LoginMessages.h"
#include "foundation/MfaMessages.h"
#include "foundation/ScanLibraryMessages.h"
#include "foundation/SingleSignInMessages.h"
#include "foundation/VolumeFileLoadingMessages.h"
#include "foundation/WebMessages.h"

using namespace Tavrisk::Messages;

namespace {

// One header with what is expected of it beside what its table gave. The table's own types are
// gone here: values are plain integers and texts are strings, so rows from tables with unrelated
// Headers types fit into one list and one loop can compare them.
struct MessageRow {
    std::string table;
    std::string header;
    std::int32_t expectedValue;
    std::string expectedTitle;
    std::optional<std::string> expectedBody;
    // What the table gives.
    std::int32_t value = -1;
    // Optional because a value that no member has gives no name. Such a row would then differ from
    // the expected header, not compare equal by accident.
    std::optional<std::string_view> name{};
    std::string title{};
    std::optional<std::string> body{};
    // Stays empty when the body exists, and also when the lookup of a missing body did not throw.
    // The test tells the two apart by expectedBody.
    std::string missingBodyError{};  // what looking up a missing body threw
};

// Fills one row: the arguments after the header are the expectations, and everything else is read
// from Table. The expected value and name are written out by hand, so renumbering or renaming a
// header shows up as a difference. For LoginMessages::Headers::LOGIN, for example, the row holds
// value 4, name "LOGIN", title "Logging in...", no body and the text of the lookup error.
template <class Table>
MessageRow Row(typename Table::Headers header, std::string table, std::string name, std::int32_t value,
               std::string title, std::optional<std::string> body) {
    // The value is stored as a 32-bit integer; a Headers type with another base stops the build
    // here instead of being converted silently.
    static_assert(std::is_same_v<std::underlying_type_t<typename Table::Headers>, std::int32_t>);
    MessageRow row;
    row.table = std::move(table);
    row.header = std::move(name);
    row.expectedValue = value;
    row.expectedTitle = std::move(title);
    row.expectedBody = std::move(body);
    row.value = static_cast<std::int32_t>(header);
    row.name = EnumHelper::EnumName(header);
    // Throws when the header does not have exactly one text. That exception leaves Rows and fails
    // the calling test, so a missing title is not stored as an empty one.
    row.title = EnumHelper::ToEnumString(header);
    // Presence is asked first, so an existing body goes straight into the row and the lookup error
    // is provoked for missing ones alone.
    if (Table::Bodies.contains(header)) {
        row.body = Table::Bodies.at(header);
    } else {
        // A missing body is looked up on purpose to record the error. Only std::out_of_range is
        // caught: another exception type escapes and fails the test, and no exception at all
        // leaves missingBodyError empty, which the test reports.
        try {
            (void)Table::Bodies.at(header);
        } catch (const std::out_of_range& e) {
            row.missingBodyError = e.what();
        }
    }
    return row;
}

// The rows are built at the first call, inside a running test, so an exception from a table
// becomes a test failure and not a crash before main. A new header needs a row here, in the group
// of its table; std::nullopt as the last argument states that it has no body. The five such rows
// are LOGIN, LOGOUT, CANCELLING_DOWNLOAD, SIGNING_IN and SUPPORT.
const std::vector<MessageRow>& Rows() {
    static const std::vector<MessageRow> rows = {
        Row<WebMessages>(WebMessages::Headers::NO_INTERNET_CONNECTION, "WebMessages",
                         "NO_INTERNET_CONNECTION", 0, "No Internet Connection",
                         "You appear to be offline, please check your device's internet connection."),
        Row<WebMessages>(WebMessages::Headers::CONNECTION_TIMEOUT, "WebMessages", "CONNECTION_TIMEOUT", 1,
                         "Connection Timed Out",
                         "Connection with the host has timed out, please check your device's internet "
                         "connection and try again."),
        Row<ApiMessages>(ApiMessages::Headers::NO_MESSAGE, "ApiMessages", "NO_MESSAGE", 0,
                         "No Server Response", "No Server Response. Try again later."),
        Row<ApiMessages>(ApiMessages::Headers::GENERIC_API_ERROR, "ApiMessages", "GENERIC_API_ERROR", 1,
                         "Server Error", "Something went wrong. Please try again later."),
        Row<LoginMessages>(LoginMessages::Headers::INVALID_CREDENTIALS, "LoginMessages",
                           "INVALID_CREDENTIALS", 0, "Invalid Credentials", "Invalid Credentials"),
        Row<LoginMessages>(LoginMessages::Headers::INVALID_EMAIL, "LoginMessages", "INVALID_EMAIL", 1,
                           "Invalid Email", "The email you entered is not an email, please try again."),
        Row<LoginMessages>(LoginMessages::Headers::EMPTY_EMAIL, "LoginMessages", "EMPTY_EMAIL", 2,
                           "Empty Email", "You have not enter an email. Please fill in this field"),
        Row<LoginMessages>(LoginMessages::Headers::EMPTY_PASSWORD, "LoginMessages", "EMPTY_PASSWORD", 3,
                           "Empty Password", "You have not enter a password. Please fill in this field"),
        Row<LoginMessages>(LoginMessages::Headers::LOGIN, "LoginMessages", "LOGIN", 4, "Logging in...",
                           std::nullopt),
        Row<LoginMessages>(LoginMessages::Headers::LOGOUT_CONFIRMATION, "LoginMessages",
                           "LOGOUT_CONFIRMATION", 5, "Logout?", "Are you sure you want to logout?"),
        Row<LoginMessages>(LoginMessages::Headers::LOGOUT, "LoginMessages", "LOGOUT", 6, "Logging out...",
                           std::nullopt),
        Row<LoginMessages>(LoginMessages::Headers::ONE_ATTEMPT_LEFT, "LoginMessages", "ONE_ATTEMPT_LEFT", 7,
                           "One Login Attempt Remaining", "Invalid Credentials\n1 login attempt remaining."),
        Row<LoginMessages>(
            LoginMessages::Headers::NO_ATTEMPT_LEFT, "LoginMessages", "NO_ATTEMPT_LEFT", 8,
            "No Login Attempts Remaining",
            "Invalid Credentials\nYou have made too many login attempts. Please try again later."),
        Row<MfaMessages>(MfaMessages::Headers::SMS_PROMPT, "MfaMessages", "SMS_PROMPT", 0, "SMS Code",
                         "Please enter the code sent to"),
        Row<MfaMessages>(MfaMessages::Headers::VERIFY_CODE, "MfaMessages", "VERIFY_CODE", 1,
                         "Code Verification", "Sending Verification Code..."),
        Row<ScanLibraryMessages>(ScanLibraryMessages::Headers::ALREADY_DOWNLOADING, "ScanLibraryMessages",
                                 "ALREADY_DOWNLOADING", 0, "Already Downloading",
                                 "Please wait until original download is complete"),
        Row<ScanLibraryMessages>(ScanLibraryMessages::Headers::CANCEL_DOWNLOAD, "ScanLibraryMessages",
                                 "CANCEL_DOWNLOAD", 1, "Cancel Download",
                                 "Are you sure you want to cancel the download?"),
        Row<ScanLibraryMessages>(ScanLibraryMessages::Headers::CANCELLING_DOWNLOAD, "ScanLibraryMessages",
                                 "CANCELLING_DOWNLOAD", 2, "Cancelling Download", std::nullopt),
        Row<ScanLibraryMessages>(ScanLibraryMessages::Headers::DELETE_SCAN, "ScanLibraryMessages",
                                 "DELETE_SCAN", 3, "Delete Scan",
                                 "Are you sure you want to delete this scan?"),
        Row<ScanLibraryMessages>(ScanLibraryMessages::Headers::INVALID_SCAN, "ScanLibraryMessages",
                                 "INVALID_SCAN", 4, "Invalid Scan",
                                 "Invalid scan, please try downloading it again."),
        Row<SingleSignInMessages>(SingleSignInMessages::Headers::SIGN_IN_CANCELLED, "SingleSignInMessages",
                                  "SIGN_IN_CANCELLED", 0, "Sign In Cancelled", "Sign in was cancelled."),
        Row<SingleSignInMessages>(SingleSignInMessages::Headers::SIGN_IN_FAULTED, "SingleSignInMessages",
                                  "SIGN_IN_FAULTED", 1, "Sign In Error",
                                  "Something went wrong signing you in. Please try again later."),
        Row<SingleSignInMessages>(SingleSignInMessages::Headers::SIGNING_IN, "SingleSignInMessages",
                                  "SIGNING_IN", 2, "Signing in...", std::nullopt),
        Row<SingleSignInMessages>(
            SingleSignInMessages::Headers::NO_USER, "SingleSignInMessages", "NO_USER", 3, "No User Found",
            "No user registered to that email. Please register a Lumora account before continuing."),
        Row<VolumeFileLoadingMessages>(VolumeFileLoadingMessages::Headers::FILE_NOT_SUPPORTED,
                                       "VolumeFileLoadingMessages", "FILE_NOT_SUPPORTED", 0,
                                       "File Not Supported", "Unable to load scan. File not supported."),
        Row<VolumeFileLoadingMessages>(VolumeFileLoadingMessages::Headers::SCAN_NOT_FOUND,
                                       "VolumeFileLoadingMessages", "SCAN_NOT_FOUND", 1, "File Not Found",
                                       "Unable to load scan. File could not be located."),
        Row<VolumeFileLoadingMessages>(VolumeFileLoadingMessages::Headers::OUT_OF_MEMORY,
                                       "VolumeFileLoadingMessages", "OUT_OF_MEMORY", 2, "File Too Large",
                                       "Unable to load scan. File is too large."),
        Row<ForgotPasswordMessages>(ForgotPasswordMessages::Headers::SUCCESSFUL_EMAIL_SENT,
                                    "ForgotPasswordMessages", "SUCCESSFUL_EMAIL_SENT", 0,
                                    "Reset Password Sent",
                                    "A reset link has been sent to your email, if you don\u2019t receive an "
                                    "email within a few minutes please check your junk mail and try again."),
        Row<DisclaimerMessages>(DisclaimerMessages::Headers::NOT_MEDICAL_DEVICE, "DisclaimerMessages",
                                "NOT_MEDICAL_DEVICE", 0, "Lumora Mobile",
                                "Lumora Mobile Is NOT a medical device."),
        Row<GenericMessages>(GenericMessages::Headers::SUPPORT, "GenericMessages", "SUPPORT", 0, "Support",
                             std::nullopt),
        Row<DeveloperMessages>(DeveloperMessages::Headers::INVALID_MEMBER_NAME, "DeveloperMessages",
                               "INVALID_MEMBER_NAME", 0, "No Match",
                               "Reference does not match any Component field or property"),
    };
    return rows;
}

}  // namespace

// Compares what Row read from the tables with what was written down for it. It sees just the
// headers that have a row; a header without one is noticed by the counts in the next test.
TEST(MessageTablesTest, EveryHeaderHasItsValueTitleAndBody) {
    for (const MessageRow& row : Rows()) {
        // Names the table and header in each failure, since all rows share the same checks.
        SCOPED_TRACE(row.table + "::" + row.header);
        EXPECT_EQ(row.value, row.expectedValue);
        EXPECT_EQ(row.name, row.header);
        EXPECT_EQ(row.title, row.expectedTitle);
        // Two empty optionals are equal, so this also fails when a body appears for a header that
        // should have none, or the reverse.
        EXPECT_EQ(row.body, row.expectedBody);
        // An absent body must be an error with a message, not an empty text that a caller could
        // show unnoticed.
        if (!row.expectedBody) {
            EXPECT_FALSE(row.missingBodyError.empty()) << "a header without a body must throw on lookup";
        }
    }
}

namespace {

// The counted sizes of one table beside the expected ones.
struct TableCount {
    std::string table;
    std::pair<std::size_t, std::size_t> counted;  // members, bodies
    std::size_t members;
    std::size_t bodies;
};

// Members listed by the table and entries of its map, and whether the entries follow the header order.
template <class Table>
std::pair<std::size_t, std::size_t> Count() {
    // Starts below the lowest header value, so that a first entry with value 0 passes the strict
    // comparison.
    std::int32_t last = -1;
    for (const auto& entry : Table::Bodies) {
        const auto value = static_cast<std::int32_t>(entry.key);
        // Strictly rising values rule out duplicates as well as disorder, while gaps are allowed.
        // LoginMessages gives 0, 1, 2, 3, 5, 7, 8, because LOGIN (4) and LOGOUT (6) have no body.
        EXPECT_LT(last, value) << "bodies out of header order";
        last = value;
    }
    // Members come from the enumeration's description and bodies from the map, so the two sizes
    // differ by the headers without a body: 9 and 7 for LoginMessages.
    return {EnumHelper::Members<typename Table::Headers>().size(), Table::Bodies.size()};
}

}  // namespace

// Closes the gap left by the row test: an added header or body changes a count even if nobody
// wrote a row for it. The members below add up to 31 and the bodies to 26, which matches the 31
// rows and the five of them without a body. Adding a header therefore means changing both the rows
// and these numbers.
TEST(MessageTablesTest, TablesHoldExactlyTheirHeadersAndBodiesInOrder) {
    // Count already checks the order of the bodies while this array is being filled; the loop
    // afterwards compares the sizes.
    const TableCount counts[] = {
        {"WebMessages", Count<WebMessages>(), 2, 2},
        {"ApiMessages", Count<ApiMessages>(), 2, 2},
        {"LoginMessages", Count<LoginMessages>(), 9, 7},
        {"MfaMessages", Count<MfaMessages>(), 2, 2},
        {"ScanLibraryMessages", Count<ScanLibraryMessages>(), 5, 4},
        {"SingleSignInMessages", Count<SingleSignInMessages>(), 4, 3},
        {"VolumeFileLoadingMessages", Count<VolumeFileLoadingMessages>(), 3, 3},
        {"ForgotPasswordMessages", Count<ForgotPasswordMessages>(), 1, 1},
        {"DisclaimerMessages", Count<DisclaimerMessages>(), 1, 1},
        {"GenericMessages", Count<GenericMessages>(), 1, 0},
        {"DeveloperMessages", Count<DeveloperMessages>(), 1, 1},
    };
    for (const TableCount& c : counts) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.counted.first, c.members);
        EXPECT_EQ(c.counted.second, c.bodies);
    }
}

// Guards characters that are easily lost when a text is retyped or its file is saved in another
// encoding.
TEST(MessageTablesTest, TextsKeepTheirLineBreaksAndTypographicApostrophe) {
    // char(10) spells the line feed as a number, so the expectation does not depend on the same
    // escape as the table's text and a literal backslash followed by n would fail.
    EXPECT_EQ(LoginMessages::Bodies.at(LoginMessages::Headers::ONE_ATTEMPT_LEFT),
              std::string("Invalid Credentials") + char(10) + "1 login attempt remaining.");
    const std::string reset =
        ForgotPasswordMessages::Bodies.at(ForgotPasswordMessages::Headers::SUCCESSFUL_EMAIL_SENT);
    // The three bytes are written out, so the check holds whatever encoding the compiler assumes
    // for this source. The hex escape ends before the t, which is not a hex digit.
    EXPECT_NE(reset.find("don\xE2\x80\x99t"), std::string::npos);  // U+2019 in UTF-8
    // The plain ASCII apostrophe must not appear anywhere in the text, not even next to the
    // typographic one.
    EXPECT_EQ(reset.find('\''), std::string::npos);
    // Titles are used where no body exists, and a body may equal its title.
    EXPECT_TRUE(GenericMessages::Bodies.empty());
    // With an empty map the title is the one text this table can offer, so it has to be available
    // without a body.
    EXPECT_EQ(EnumHelper::ToEnumString(GenericMessages::Headers::SUPPORT), "Support");
    // Equal texts are intended for this header, so a body that repeats its title is not to be
    // dropped as redundant.
    EXPECT_EQ(LoginMessages::Bodies.at(LoginMessages::Headers::INVALID_CREDENTIALS),
              EnumHelper::ToEnumString(LoginMessages::Headers::INVALID_CREDENTIALS));
}
