/*
 * Checks the role client, which mixes two kinds of answer: role operations exchange JSON, while
 * granting and revoking a role for a user return plain text. The first test fixes requests and
 * good results, the second the statuses and the places where the two kinds differ, the third the
 * refusal of absent arguments. Role and Grant supply the bodies, and Text and Texts name the two
 * error types a 400 can carry: one optional string, or an optional list of strings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/clients/identity/RoleManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::RoleManagerApi;
using Text = std::optional<std::string>;
using Texts = std::optional<std::vector<std::string>>;

// The name is taken by value and moved into the new object, so a caller's literal is turned into a
// string once and not copied again.
std::shared_ptr<Tavrisk::RoleDefinition> Role(std::string name) {
    auto role = std::make_shared<Tavrisk::RoleDefinition>();
    role->Name = std::move(name);
    return role;
}

// Both members appear in the body expected by the granting row, Email first, so the two must be
// edited together.
std::shared_ptr<Tavrisk::UserRole> Grant() {
    auto grant = std::make_shared<Tavrisk::UserRole>();
    grant->Email = "a@x.io";
    grant->RoleName = "Admin";
    return grant;
}

class RoleManagerApiConformance : public ClientConformance<A> {};

// Expected results are written as JSON even where the answer is plain text: the bare body granted
// becomes the string "granted", quotes included. Names are percent-encoded, so "Old role" is sent
// as Old%20role and the @ of an address as %40. An empty role name is still sent, as "roleName=".
// The answer {} decodes to a role with no name, and writing it back gives {} again because unset
// members are left out.
TEST_F(RoleManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiRoleAsync", [](A& a) { return a.GetApiRoleAsync(); },
         Sent("GET /api/Role").Accept("application/json"), Answer::Json(200, R"([{"Name":"Admin"},{"Name":"User"}])"),
         Succeeds(200, R"([{"Name":"Admin"},{"Name":"User"}])")},
        {"PostApiRoleAsync", [](A& a) { return a.PostApiRoleAsync(Role("Editor")); },
         Sent("POST /api/Role").Accept("application/json").ContentType("application/json").Body(R"({"Name":"Editor"})"),
         Answer::Json(200, R"({"Name":"Editor"})"), Succeeds(200, R"({"Name":"Editor"})")},
        {"DeleteApiRoleAsync", [](A& a) { return a.DeleteApiRoleAsync("Old role"); },
         Sent("DELETE /api/Role").Query("roleName=Old%20role").Accept("application/json"),
         Answer::Json(200, R"({"Name":"Old role"})"), Succeeds(200, R"({"Name":"Old role"})")},
        {"DeleteApiRoleAsync with an empty name", [](A& a) { return a.DeleteApiRoleAsync(""); },
         Sent("DELETE /api/Role").Query("roleName=").Accept("application/json"),
         Answer::Json(200, "{}"), Succeeds(200, "{}")},
        {"GetApiRoleUserAsync", [](A& a) { return a.GetApiRoleUserAsync("u1"); },
         Sent("GET /api/Role/User").Query("userId=u1").Accept("application/json"),
         Answer::Json(200, R"([{"Name":"User"}])"), Succeeds(200, R"([{"Name":"User"}])")},
        {"PostApiRoleUserAsync", [](A& a) { return a.PostApiRoleUserAsync(Grant()); },
         Sent("POST /api/Role/User").Accept("text/plain").ContentType("application/json")
             .Body(R"({"Email":"a@x.io","RoleName":"Admin"})"),
         Answer::Text(200, "granted"), Succeeds(200, R"("granted")")},
        {"DeleteApiRoleUserAsync", [](A& a) { return a.DeleteApiRoleUserAsync("Admin", "a@x.io"); },
         Sent("DELETE /api/Role/User").Query("roleName=Admin&email=a%40x.io").Accept("text/plain"),
         Answer::Text(200, "revoked"), Succeeds(200, R"("revoked")")},
        {"GetApiRoleUserListAsync", [](A& a) { return a.GetApiRoleUserListAsync("Admin"); },
         Sent("GET /api/Role/User/List").Query("roleName=Admin").Accept("application/json"),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
    });
    // clang-format on
}

// The split between JSON and text shows most clearly here. A JSON 200 holding null is a failure,
// but a text 200 without content succeeds with a null result. Likewise a 400 to a role change is
// decoded as a list of strings and its response text is left empty, while a 400 to a revocation
// keeps "not assigned" both as the text and as the typed result. When a 400 body cannot be decoded
// as a list, the decoding message replaces the operation's own, so callers cannot rely on seeing
// "Error in role assignment." for each 400.
TEST_F(RoleManagerApiConformance, StatusRows) {
    // clang-format off
    Run({
        // The standard set: 200 with a result, 401 and 403 as text.
        {"401 without content", [](A& a) { return a.GetApiRoleAsync(); },
         Route("GET /api/Role"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.GetApiRoleUserListAsync("Admin"); },
         Route("GET /api/Role/User/List"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"unlisted 204", [](A& a) { return a.GetApiRoleUserAsync("u1"); },
         Route("GET /api/Role/User"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"a list read answered 400 is unexpected", [](A& a) { return a.GetApiRoleAsync(); },
         Route("GET /api/Role"), Answer::Json(400, R"(["x"])"), Unexpected(400, R"(["x"])")},
        {"200 null", [](A& a) { return a.PostApiRoleAsync(Role("Editor")); },
         Route("POST /api/Role"), Answer::Json(200, "null"), NullBody(200)},
        // Rows that depart from it.
        {"PostApiRoleAsync 400 reads as a failed assignment", [](A& a) { return a.PostApiRoleAsync(Role("E")); },
         Route("POST /api/Role"), Answer::Json(400, R"(["exists"])"),
         FailsWith<Texts>(400, "Error in role assignment.", "", R"(["exists"])")},
        {"PostApiRoleAsync 400 not JSON", [](A& a) { return a.PostApiRoleAsync(Role("E")); },
         Route("POST /api/Role"), Answer::Text(400, "exists"),
         Fails(400, "Could not deserialize the response body stream as std::vector<std::string>.", "")},
        {"DeleteApiRoleAsync 400", [](A& a) { return a.DeleteApiRoleAsync("Admin"); },
         Route("DELETE /api/Role"), Answer::Json(400, R"(["in use"])"),
         FailsWith<Texts>(400, "Error in role deletion.", "", R"(["in use"])")},
        {"PostApiRoleUserAsync 200 without content", [](A& a) { return a.PostApiRoleUserAsync(Grant()); },
         Route("POST /api/Role/User"), Answer::Empty(200), Succeeds(200, "null")},
        {"DeleteApiRoleUserAsync 400 keeps the text", [](A& a) { return a.DeleteApiRoleUserAsync("Admin", "a@x.io"); },
         Route("DELETE /api/Role/User"), Answer::Text(400, "not assigned"),
         FailsWith<Text>(400, "Error in role assignment.", "not assigned", R"("not assigned")")},
    });
    // clang-format on
}

// The revocation takes two arguments, and the row with both absent must name roleName, which
// proves that it is tested before email; the next row supplies the role so that the check on email
// is reached. Null bodies are refused here under the name body, so nothing like a JSON null is
// ever posted by these two operations.
TEST_F(RoleManagerApiConformance, ArgumentsAreCheckedInOrder) {
    // clang-format off
    Run({
        {"PostApiRoleAsync", [](A& a) { return a.PostApiRoleAsync(nullptr); }, NothingSent(), {}, ArgumentNull("body")},
        {"DeleteApiRoleAsync", [](A& a) { return a.DeleteApiRoleAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("roleName")},
        {"GetApiRoleUserAsync", [](A& a) { return a.GetApiRoleUserAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("userId")},
        {"PostApiRoleUserAsync", [](A& a) { return a.PostApiRoleUserAsync(nullptr); },
         NothingSent(), {}, ArgumentNull("body")},
        {"DeleteApiRoleUserAsync both absent", [](A& a) { return a.DeleteApiRoleUserAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("roleName")},
        {"DeleteApiRoleUserAsync email", [](A& a) { return a.DeleteApiRoleUserAsync("Admin", std::nullopt); },
         NothingSent(), {}, ArgumentNull("email")},
        {"GetApiRoleUserListAsync", [](A& a) { return a.GetApiRoleUserListAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("roleName")},
    });
    // clang-format on
}

}  // namespace
