// ClientConformance: tables of cases that hold a REST client to its operation rows, run against the stand-in
// of the service on 127.0.0.1. One row per case: the call to make, the request it must send, the answer the
// stand-in gives, and the outcome the call must end with.
//
// Use:
//     using namespace Tavrisk::Testing::Conformance;
//     class UserApiConformance : public ClientConformance<Tavrisk::UserApi> {};
//     TEST_F(UserApiConformance, Table) {
//         Run({
//             {"GetApiMeAsync sends", [](UserApi& c) { return c.GetApiMeAsync(""); },
//              Sent("GET /api/Me").Accept("text/plain").Bearer().SwaggerOrigin(""),
//              Answer::Json(200, R"({"FirstName":"Ada"})"), Succeeds(200, R"({"FirstName":"Ada"})")},
//             {"GetApiMeAsync 401", [](UserApi& c) { return c.GetApiMeAsync(""); },
//              Route("GET /api/Me"), Answer::Text(401, "no"), Fails(401, "OAuth - Unauthorized", "no")},
//             {"GetApiMeAsync null origin", [](UserApi& c) { return c.GetApiMeAsync(std::nullopt); },
//              NothingSent(), {}, ArgumentNull("swagger_Origin")},
//         });
//     }
// Keep a table as data, a few lines per row: wrap it in "// clang-format off" and "// clang-format on".
//
// The call: any callable that takes the client and returns the operation's task (Task<ApiResponse<>> or
// Task<ApiResponse<T>>). Each row gets a client made afresh (its base address is the stand-in's), with
// UserAccount holding the access token kToken.
//
// What was sent:
//   - Sent("VERB /path") checks the whole request: the verb and path; the query (exactly, without "?"; none
//     unless Query() says); the headers Accept, Authorization, Swagger-Origin and Content-Type (each must be
//     absent unless the row names its value; an empty value counts as present); any further Header(name,
//     value) (value none: the header must be absent); and the body (empty unless Body() says). For a body
//     with a random part (a multipart form), ContentTypePrefix() and BodyContains() check the stable part
//     instead.
//   - Route("VERB /path") checks only the verb and path: for rows about the answer.
//   - NothingSent(): no request may reach the stand-in (argument failures).
//   The stand-in answers the row's verb and path with the row's Answer.
//
// The outcome:
//   - Succeeds(status): an ApiResponse<> with that status; Succeeds(status, json): the decoded Result written
//     back as JSON holds `json` (compared as JSON values: an object holds every member that `json` names,
//     the others are not compared; arrays are compared element by element; texts are JSON strings, truth
//     values true or false).
//   - Fails(status, message, response): exactly ApiException<> (not a typed one) with ErrorCode `status`, the
//     message (the part of what() before its status line) and Response (none: must be absent).
//   - FailsWith<E>(status, message, response, resultJson): ApiException<E> with those and its Result as JSON
//     (E as the operation declares it: std::optional<std::string> for a decoded JSON string,
//     std::shared_ptr<ProblemDetails> for a problem record).
//   - Unexpected(status, response): the unexpected-status failure; NullBody(status): the null-body failure.
//   - ArgumentNull(name): ArgumentNullException naming `name`, with nothing sent.
//   - Throws<E>(): a failure of type E that is no ApiException (a format failure, the transport's error).
//   - .Header(name, value) on any outcome: the result's or failure's header map holds `value` first under
//     `name`.
// A call that throws instead of failing its task fails the row.
//
// Main thread only (rows run one after another on the fixture's scene).
#pragma once

#include <cxxabi.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "service/core/ApiException.h"
#include "service/core/ApiResponse.h"
#include "service/core/ArgumentNullException.h"
#include "service/core/UserAccount.h"
#include "service/records/JsonBinding.h"
#include "support/ServiceStandIn.h"
#include "tests/support/ServiceFixture.h"

namespace Tavrisk::Testing::Conformance {

// The access token UserAccount holds while a row runs.
inline constexpr std::string_view kToken = "conformance-token";

// ---- What a call ended with ----

struct Outcome {
    // The operation threw from the call itself instead of failing its task.
    bool thrownAtCall = false;
    // Success: the status, the header map, and the Result written as JSON (none for ApiResponse<>).
    std::optional<int> status;
    HeaderMap headers;
    std::optional<std::string> result;
    // Failure: what the task failed with.
    std::exception_ptr failure;
};

namespace Detail {
template <class T>
std::string AsJson(const T& value) {
    return JsonBinding::Dump(JsonBinding::Write(value));
}

template <class R>
Engine::Task<Outcome> Observe(Engine::Task<R> task) {
    Outcome outcome;
    try {
        R response = co_await task;
        outcome.status = response.StatusCode();
        outcome.headers = response.Headers();
        if constexpr (!std::is_same_v<R, ApiResponse<>>) {
            outcome.result = AsJson(response.Result());
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Whether `actual` holds `expected`: objects hold every member that `expected` names (others are not
// compared), arrays hold as many elements, each holding its counterpart, and other values are equal.
inline bool Holds(const nlohmann::json& actual, const nlohmann::json& expected) {
    if (expected.is_object()) {
        if (!actual.is_object()) {
            return false;
        }
        for (const auto& [key, value] : expected.items()) {
            if (!actual.contains(key) || !Holds(actual.at(key), value)) {
                return false;
            }
        }
        return true;
    }
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size()) {
            return false;
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (!Holds(actual.at(i), expected.at(i))) {
                return false;
            }
        }
        return true;
    }
    return actual == expected;
}

inline bool SameJson(const std::string& actual, const std::string& expected) {
    try {
        return Holds(nlohmann::json::parse(actual), nlohmann::json::parse(expected));
    } catch (const nlohmann::json::exception&) {
        return actual == expected;
    }
}

inline std::string TypeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

inline std::string Described(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return TypeName(typeid(e)) + ": " + e.what();
    } catch (...) {
        return "a failure that is no std::exception";
    }
}

// The message an ApiException was built from: its composed text up to the status line.
inline std::string MessageOf(const ApiException<>& e) {
    const std::string_view text = e.what();
    const std::size_t cut = text.find("\n\nStatus: ");
    return std::string(text.substr(0, cut));
}
}  // namespace Detail

// One call of a client operation on a fresh client, with its outcome gathered whatever it is.
template <class Client>
class Call {
public:
    template <class F>
    requires std::is_invocable_v<const F&, Client&> Call(
        F call)  // NOLINT: rows convert their lambdas implicitly
        : run_([call = std::move(call)](Client& client) -> Engine::Task<Outcome> {
              using TaskType = std::invoke_result_t<const F&, Client&>;
              TaskType task;
              try {
                  task = call(client);
              } catch (...) {
                  Outcome outcome;
                  outcome.thrownAtCall = true;
                  outcome.failure = std::current_exception();
                  return Engine::Task<Outcome>::FromResult(std::move(outcome));
              }
              return Detail::Observe(std::move(task));
          }) {}

    Engine::Task<Outcome> operator()(Client& client) const { return run_(client); }

private:
    std::function<Engine::Task<Outcome>(Client&)> run_;
};

// ---- What must be sent ----

class Sent {
public:
    enum class Scope { Whole, RouteOnly, Nothing };

    // "VERB /path": the whole request is checked.
    explicit Sent(std::string line, Scope scope = Scope::Whole) : scope_(scope) {
        const std::size_t space = line.find(' ');
        method_ = line.substr(0, space);
        path_ = space == std::string::npos ? std::string() : line.substr(space + 1);
    }

    Sent& Query(std::string query) {
        query_ = std::move(query);
        return *this;
    }
    Sent& Accept(std::string value) { return Header("Accept", std::move(value)); }
    Sent& Authorization(std::string value) { return Header("Authorization", std::move(value)); }
    // "Authorization: Bearer <kToken>".
    Sent& Bearer() { return Authorization("Bearer " + std::string(kToken)); }
    Sent& SwaggerOrigin(std::string value) { return Header("Swagger-Origin", std::move(value)); }
    Sent& ContentType(std::string value) { return Header("Content-Type", std::move(value)); }
    Sent& Body(std::string body) {
        body_ = std::move(body);
        return *this;
    }
    // Content-Type begins with `prefix` (a multipart boundary follows it).
    Sent& ContentTypePrefix(std::string prefix) {
        Header("Content-Type", std::nullopt);
        contentTypePrefix_ = std::move(prefix);
        return *this;
    }
    // The body holds `text` somewhere (in place of an exact body).
    Sent& BodyContains(std::string text) {
        bodyContains_.push_back(std::move(text));
        return *this;
    }
    // A further header: its value, or none for one that must be absent.
    Sent& Header(std::string name, std::optional<std::string> value) {
        for (auto& [known, expected] : headers_) {
            if (known == name) {
                expected = std::move(value);
                return *this;
            }
        }
        headers_.emplace_back(std::move(name), std::move(value));
        return *this;
    }

    Scope scope() const { return scope_; }
    const std::string& method() const { return method_; }
    const std::string& path() const { return path_; }

    void Check(const Support::Request& request) const {
        EXPECT_EQ(request.method, method_) << "request line";
        EXPECT_EQ(request.path, path_) << "request line";
        if (scope_ != Scope::Whole) {
            return;
        }
        EXPECT_EQ(request.query, query_) << "query of " << request.target;
        if (bodyContains_.empty()) {
            EXPECT_EQ(request.body, body_) << "body";
        }
        for (const std::string& text : bodyContains_) {
            EXPECT_NE(request.body.find(text), std::string::npos) << "body without " << text << ":\n"
                                                                  << request.body;
        }
        for (const auto& [name, expected] : headers_) {
            if (name == "Content-Type" && contentTypePrefix_) {
                EXPECT_EQ(request.Header(name).value_or("").rfind(*contentTypePrefix_, 0), 0u)
                    << "Content-Type " << request.Header(name).value_or("(none)");
                continue;
            }
            EXPECT_EQ(request.HeaderValues(name).size(), expected ? 1u : 0u) << "header " << name;
            EXPECT_EQ(request.Header(name), expected) << "header " << name;
        }
    }

private:
    Scope scope_;
    std::string method_;
    std::string path_;
    std::string query_;
    std::string body_;
    std::optional<std::string> contentTypePrefix_;
    std::vector<std::string> bodyContains_;
    // The four checked on every whole request start out as "must be absent".
    std::vector<std::pair<std::string, std::optional<std::string>>> headers_ = {
        {"Accept", std::nullopt},
        {"Authorization", std::nullopt},
        {"Swagger-Origin", std::nullopt},
        {"Content-Type", std::nullopt},
    };
};

// Only the verb and path are checked.
inline Sent Route(std::string line) {
    return Sent(std::move(line), Sent::Scope::RouteOnly);
}
// No request may be sent.
inline Sent NothingSent() {
    return Sent("", Sent::Scope::Nothing);
}

// ---- What the call must end with ----

class Expect {
public:
    using Check = std::function<void(const Outcome&)>;

    explicit Expect(Check check) : check_(std::move(check)) {}

    // The result's or failure's header map holds `value` first under `name`.
    Expect& Header(std::string name, std::string value) {
        headers_.emplace_back(std::move(name), std::move(value));
        return *this;
    }

    void Verify(const Outcome& outcome) const {
        if (outcome.thrownAtCall) {
            ADD_FAILURE() << "the operation threw from the call instead of failing its task: "
                          << Detail::Described(outcome.failure);
            return;
        }
        check_(outcome);
        if (headers_.empty()) {
            return;
        }
        HeaderMap map = outcome.headers;
        if (outcome.failure) {
            try {
                std::rethrow_exception(outcome.failure);
            } catch (const ApiException<>& e) {
                map = e.Headers().value_or(HeaderMap{});
            } catch (...) {
            }
        }
        for (const auto& [name, value] : headers_) {
            const auto found = map.find(name);
            if (found == map.end() || found->second.empty()) {
                ADD_FAILURE() << "no header " << name << " in the outcome";
            } else {
                EXPECT_EQ(found->second.front(), value) << "header " << name << " of the outcome";
            }
        }
    }

private:
    Check check_;
    std::vector<std::pair<std::string, std::string>> headers_;
};

namespace Detail {
inline bool ExpectSuccess(const Outcome& outcome, int status) {
    if (outcome.failure) {
        ADD_FAILURE() << "expected success " << status << ", got " << Described(outcome.failure);
        return false;
    }
    EXPECT_EQ(outcome.status, status) << "StatusCode";
    return true;
}

// Checks the ApiException of `outcome`; `typed` tells whether the dynamic type must be ApiException<E>
// (checked by the caller) or exactly ApiException<>.
inline const ApiException<>* ExpectApiFailure(const Outcome& outcome, int status, const std::string& message,
                                              const std::optional<std::string>& response, bool typed) {
    if (!outcome.failure) {
        ADD_FAILURE() << "expected ApiException " << status << " \"" << message << "\", got success "
                      << outcome.status.value_or(0);
        return nullptr;
    }
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const ApiException<>& e) {
        EXPECT_EQ(e.ErrorCode(), status) << "ErrorCode";
        EXPECT_EQ(MessageOf(e), message) << "message";
        EXPECT_EQ(e.Response(), response) << "Response";
        if (!typed) {
            EXPECT_TRUE(typeid(e) == typeid(ApiException<>))
                << "expected an untyped ApiException, got " << e.ToString();
        }
        // The exception object lives on in `outcome.failure`.
        return &e;
    } catch (...) {
        ADD_FAILURE() << "expected ApiException, got " << Described(outcome.failure);
    }
    return nullptr;
}
}  // namespace Detail

inline Expect Succeeds(int status) {
    return Expect([status](const Outcome& outcome) {
        if (Detail::ExpectSuccess(outcome, status)) {
            EXPECT_FALSE(outcome.result.has_value()) << "expected ApiResponse<> without a result";
        }
    });
}

inline Expect Succeeds(int status, std::string resultJson) {
    return Expect([status, resultJson](const Outcome& outcome) {
        if (!Detail::ExpectSuccess(outcome, status)) {
            return;
        }
        if (!outcome.result) {
            ADD_FAILURE() << "expected a decoded result";
            return;
        }
        EXPECT_TRUE(Detail::SameJson(*outcome.result, resultJson))
            << "Result " << *outcome.result << ", expected " << resultJson;
    });
}

inline Expect Fails(int status, std::string message, std::optional<std::string> response) {
    return Expect(
        [=](const Outcome& outcome) { Detail::ExpectApiFailure(outcome, status, message, response, false); });
}

template <class E>
Expect FailsWith(int status, std::string message, std::optional<std::string> response,
                 std::string resultJson) {
    return Expect([=](const Outcome& outcome) {
        const ApiException<>* e = Detail::ExpectApiFailure(outcome, status, message, response, true);
        if (!e) {
            return;
        }
        const auto* typed = dynamic_cast<const ApiException<E>*>(e);
        if (!typed) {
            ADD_FAILURE() << "expected ApiException<" << JsonBinding::TypeName<E>() << ">, got "
                          << e->ToString();
            return;
        }
        const std::string result = Detail::AsJson(typed->Result());
        EXPECT_TRUE(Detail::SameJson(result, resultJson))
            << "Result " << result << ", expected " << resultJson;
    });
}

inline Expect Unexpected(int status, std::optional<std::string> response) {
    return Fails(status,
                 "The HTTP status code of the response was not expected (" + std::to_string(status) + ").",
                 std::move(response));
}

inline Expect NullBody(int status) {
    return Fails(status, "Response was null which was not expected.", "");
}

inline Expect ArgumentNull(std::string name) {
    return Expect([name](const Outcome& outcome) {
        if (!outcome.failure) {
            ADD_FAILURE() << "expected an argument error for " << name << ", got success";
            return;
        }
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const ArgumentNullException& e) {
            EXPECT_EQ(e.ParamName(), name) << "ParamName";
        } catch (...) {
            ADD_FAILURE() << "expected an argument error for " << name << ", got "
                          << Detail::Described(outcome.failure);
        }
    });
}

template <class E>
Expect Throws() {
    return Expect([](const Outcome& outcome) {
        if (!outcome.failure) {
            ADD_FAILURE() << "expected a failure, got success";
            return;
        }
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const ApiException<>& e) {
            ADD_FAILURE() << "expected a failure that is no ApiException, got " << e.ToString();
        } catch (const E&) {
        } catch (...) {
            ADD_FAILURE() << "another failure: " << Detail::Described(outcome.failure);
        }
    });
}

// ---- Rows and the fixture ----

template <class Client>
struct Row {
    std::string name;
    Call<Client> call;
    Sent sent;
    Support::Answer answer;
    Expect expect;
};

template <class Client>
class ClientConformance : public ServiceFixture {
protected:
    // Runs every row in order; a failing check names its row.
    void Run(const std::vector<Row<Client>>& rows) {
        for (const Row<Client>& row : rows) {
            SCOPED_TRACE(row.name);
            RunRow(row);
        }
    }

private:
    void RunRow(const Row<Client>& row) {
        server_.ClearRoutes();
        server_.ClearRequests();
        UserAccount::SetUserAccessToken(std::string(kToken));
        if (row.sent.scope() != Sent::Scope::Nothing) {
            server_.On(row.sent.method(), row.sent.path(), row.answer);
        }
        Client client;
        const Engine::Task<Outcome> task = row.call(client);
        if (!StepUntilComplete(task)) {
            ADD_FAILURE() << "the call did not end";
            return;
        }
        const Outcome outcome = task.Result();
        const std::vector<Support::Request> requests = server_.Requests();
        if (row.sent.scope() == Sent::Scope::Nothing) {
            EXPECT_TRUE(requests.empty()) << "a request was sent: " << requests.front().target;
        } else if (requests.size() != 1) {
            ADD_FAILURE() << requests.size() << " requests reached the stand-in, expected one";
        } else {
            row.sent.Check(requests.front());
        }
        row.expect.Verify(outcome);
    }
};

}  // namespace Tavrisk::Testing::Conformance
