/*
 * Pins down what the service's exception and response types carry and how they turn into text. An
 * exception has three texts with different rules: what() shows a shortened response, ToString()
 * wraps the whole thing with its cause, and LogDescription() leaves the body out. The typed forms
 * add a decoded result and must remain usable through their untyped base. Each object is built
 * directly from values, so no server is needed.
 */
#include <gtest/gtest.h>

#include "service/core/ApiException.h"
#include "service/core/ApiResponse.h"
#include "service/core/ArgumentNullException.h"
#include "service/core/ObjectResponseResult.h"
#include "service/records/ProblemDetails.h"

using Tavrisk::ApiException;
using Tavrisk::HeaderMap;

namespace {

// What what() starts with for the message "Failed" and status 500; the shown response follows
// directly.
const std::string kPrefix = "Failed\n\nStatus: 500\nResponse: \n";

// Takes a string as unit because a character outside ASCII is several bytes, which std::string's
// fill constructor cannot repeat.
std::string Repeat(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

// An absent response and an empty one are different cases: the first shows as "(null)", the second
// as nothing.
struct CutCase {
    const char* name;
    std::optional<std::string> response;
    // The message after "\nResponse: \n".
    std::string shown;
};

}  // namespace

// The limit counts UTF-16 units, not bytes or characters. 300 clefs are 600 units and are cut to
// 256 clefs, which still take 1024 bytes; 600 two-byte letters are cut to 512, also 1024 bytes.
TEST(ApiExceptionTest, MessageShowsTheResponseCutTo512Utf16Units) {
    const std::string a600 = Repeat("a", 600);
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, two UTF-16 units
    const std::string eacute = "\xC3\xA9";        // U+00E9, one unit in two bytes
    // In the last row FF can start nothing, C3 lacks its second byte, and ED A0 80 would encode a
    // surrogate, which UTF-8 forbids, so each of its three bytes is replaced separately. In the
    // straddling row the "b" after the pair is dropped as well: the text ends at the cut and does
    // not fill the free unit.
    const CutCase cases[] = {
        {"absent", std::nullopt, "(null)"},
        {"empty", std::string(), ""},
        {"short", std::string("abc"), "abc"},
        {"600 units", a600, Repeat("a", 512)},
        {"exactly 512", Repeat("a", 512), Repeat("a", 512)},
        {"astral characters count two units each", Repeat(clef, 300), Repeat(clef, 256)},
        // 511 units, then a pair that would straddle the cut: it is left out whole.
        {"pair across the cut is left out", Repeat("a", 511) + clef + "b", Repeat("a", 511)},
        {"two-byte characters count one unit", Repeat(eacute, 600), Repeat(eacute, 512)},
        // Bytes that are not UTF-8 show as U+FFFD, one unit each; the message stays valid UTF-8.
        {"invalid bytes", std::string("a\xFF\xC3(b\xED\xA0\x80"),
         "a\xEF\xBF\xBD\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiException<> e("Failed", 500, c.response, HeaderMap{});
        EXPECT_EQ(std::string(e.what()), kPrefix + c.shown);
        EXPECT_EQ(e.Response(), c.response);  // kept whole
    }
}

TEST(ApiExceptionTest, ComposesTheMessageFromMessageStatusAndResponse) {
    // Status 0 and absent headers stand for a call that never got an answer.
    const ApiException<> offline("No Internet Connection", 0, std::string("offline"), std::nullopt);
    EXPECT_EQ(std::string(offline.what()), "No Internet Connection\n\nStatus: 0\nResponse: \noffline");

    // The cause is kept out of what(); an empty message still leaves its line, so the text starts
    // with the two line breaks.
    const auto cause = std::make_exception_ptr(Tavrisk::JsonBindingException("Bad.", "expires_in"));
    const ApiException<> e("", 204, std::nullopt, HeaderMap{}, cause);
    EXPECT_EQ(std::string(e.what()), "\n\nStatus: 204\nResponse: \n(null)");

    // Copies share the state: what() of a copy is the same text.
    const ApiException<> copy = e;
    EXPECT_STREQ(copy.what(), e.what());
}

// The body may hold personal data, so the log line is limited to the type and the status, although
// what() of the same object does contain the body.
TEST(ApiExceptionTest, DescribesItselfForTheLogWithoutTheBody) {
    const std::string body = R"({"email":"someone@example.test"})";
    const ApiException<> plain("Server error", 500, body, HeaderMap{});
    const ApiException<Tavrisk::ProblemDetails> typed("Bad", 400, body, HeaderMap{},
                                                      Tavrisk::ProblemDetails{});
    // Both pointers need one type for the list, hence the cast to the base. The typed form has to
    // keep the body out as well.
    for (const ApiException<>* e : {&plain, static_cast<const ApiException<>*>(&typed)}) {
        const Engine::LoggableFailure& loggable = *e;
        const std::string line = loggable.LogDescription();
        EXPECT_EQ(line.find("someone"), std::string::npos) << line;
        EXPECT_NE(line.find("status " + std::to_string(e->ErrorCode())), std::string::npos) << line;
        EXPECT_NE(line.find("Tavrisk::ApiException"), std::string::npos) << line;
    }
}

// Catching by reference keeps the dynamic type, so the handler can get back to the result with
// dynamic_cast; catching by value would slice it off. ToString() names the result type without its
// shared_ptr.
TEST(ApiExceptionTest, TypedFormCarriesTheDecodedErrorBodyAndIsCaughtAsTheBase) {
    auto problem = std::make_shared<Tavrisk::ProblemDetails>();
    problem->Title = "Bad code";
    try {
        throw ApiException<std::shared_ptr<Tavrisk::ProblemDetails>>("Error in processing request.", 400,
                                                                     std::string(), HeaderMap{}, problem);
    } catch (const ApiException<>& e) {
        EXPECT_EQ(e.ErrorCode(), 400);
        EXPECT_EQ(e.Response(), std::string());
        const auto* typed = dynamic_cast<const ApiException<std::shared_ptr<Tavrisk::ProblemDetails>>*>(&e);
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->Result()->Title, "Bad code");
        EXPECT_NE(
            e.ToString().find("Tavrisk::ApiException<Tavrisk::ProblemDetails>: Error in processing request."),
            std::string::npos);
    }
    try {
        // The response keeps the raw JSON with its quotes, while the result is the decoded text.
        // The message is built from the response.
        throw ApiException<std::string>("Invalid information.", 409, std::string("\"taken\""), HeaderMap{},
                                        "taken");
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid information.\n\nStatus: 409\nResponse: \n\"taken\"");
    }
}

TEST(ApiExceptionTest, TextFormWrapsTheResponseAndTheOwnText) {
    const ApiException<> withResponse("Failed", 500, std::string("abc"), HeaderMap{});
    EXPECT_EQ(withResponse.ToString(),
              "HTTP Response: \n\nabc\n\nTavrisk::ApiException: Failed\n\nStatus: 500\nResponse: \nabc");

    // The absent response is empty in the outer wrapper but "(null)" in the exception's own
    // message. A cause is appended after the arrow with its type name and closed by the end
    // marker.
    const ApiException<> absent("Failed", 500, std::nullopt, HeaderMap{},
                                std::make_exception_ptr(std::runtime_error("socket closed")));
    EXPECT_EQ(absent.ToString(),
              "HTTP Response: \n\n\n\nTavrisk::ApiException: Failed\n\nStatus: 500\nResponse: \n(null) ---> "
              "std::runtime_error: socket closed\n   --- End of inner exception stack trace ---");
}

TEST(ApiResponseTest, KeepsStatusHeadersAndResult) {
    const Tavrisk::ApiResponse<> plain(204, HeaderMap{{"Content-Length", {"0"}}});
    EXPECT_EQ(plain.StatusCode(), 204);
    EXPECT_EQ(plain.Headers().at("Content-Length"), std::vector<std::string>{"0"});

    const Tavrisk::ApiResponse<bool> typed(200, HeaderMap{}, true);
    // Code that needs only status and headers can take any typed response through this base.
    const Tavrisk::ApiResponse<>& base = typed;
    EXPECT_EQ(base.StatusCode(), 200);
    EXPECT_TRUE(typed.Result());

    // A null object with empty text is a valid value, not an error.
    const Tavrisk::ObjectResponseResult<std::shared_ptr<Tavrisk::ProblemDetails>> nothing(nullptr, "");
    EXPECT_EQ(nothing.Object(), nullptr);
    EXPECT_EQ(nothing.Text(), "");
}

// The parenthesised suffix appears only when a name was given, so the unnamed form does not end in
// an empty pair of quotes.
TEST(ArgumentNullExceptionTest, NamesTheParameter) {
    const Tavrisk::ArgumentNullException named("swagger_Origin");
    EXPECT_EQ(named.ParamName(), "swagger_Origin");
    EXPECT_STREQ(named.what(), "Value cannot be null. (Parameter 'swagger_Origin')");
    const Tavrisk::ArgumentNullException unnamed;
    EXPECT_EQ(unnamed.ParamName(), "");
    EXPECT_STREQ(unnamed.what(), "Value cannot be null.");
    EXPECT_THROW(throw named, std::invalid_argument);
}
