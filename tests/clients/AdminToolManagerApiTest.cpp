/*
 * Checks the admin tool client against tables of rows handed to Run. Each row gives a label, a
 * call on the client, the request that call must send, the answer served to it and the outcome the
 * caller must see. The first test spells out requests in full, the second names just the route and
 * varies the status, and the third expects a failure with no request at all. An operation that
 * gains a parameter or a status therefore needs its rows kept in step across these tables.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/clients/identity/AdminToolManagerApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::AdminToolManagerApi;

// Serves as both the answer body and the expected result in most success rows, so editing it
// changes the two sides together and cannot make them disagree.
constexpr const char* kRoles = R"([{"Name":"Admin"}])";

// Ties the shared table runner to this client. The row lambdas take A&, so the type argument here
// has to stay the type that A names.
class AdminToolManagerApiConformance : public ClientConformance<A> {};

// The page name "a b&c=d" must arrive as a%20b%26c%3Dd: a raw & or = would split the value into
// further parameters. An empty name is still a value and is sent as "pageName=", unlike an absent
// one, which is refused. The POST and PUT take no body argument, yet a JSON content type with a
// charset is expected on them. The role control read first adds "/" to the base address, and the
// path must still start with a single slash.
TEST_F(AdminToolManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiAdminToolControlAsync", [](A& a) { return a.GetApiAdminToolControlAsync(); },
         Sent("GET /api/AdminTool/Control").Accept("application/json"), Answer::Json(200, kRoles), Succeeds(200, kRoles)},
        {"GetApiAdminToolControlPageAccessAsync", [](A& a) { return a.GetApiAdminToolControlPageAccessAsync("a b&c=d"); },
         Sent("GET /api/AdminTool/Control/PageAccess").Query("pageName=a%20b%26c%3Dd").Accept("application/json"),
         Answer::Json(200, kRoles), Succeeds(200, kRoles)},
        {"PostApiAdminToolControlPageAccessAsync", [](A& a) { return a.PostApiAdminToolControlPageAccessAsync(""); },
         Sent("POST /api/AdminTool/Control/PageAccess").Query("pageName=").Accept("application/json")
             .ContentType("application/json; charset=utf-8"),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"GetApiAdminToolControlPageAccessMeAsync", [](A& a) { return a.GetApiAdminToolControlPageAccessMeAsync("Home"); },
         Sent("GET /api/AdminTool/Control/PageAccess/Me").Query("pageName=Home").Accept("application/json"),
         Answer::Json(200, kRoles), Succeeds(200, kRoles)},
        {"GetApiAdminToolKeyAsync", [](A& a) { return a.GetApiAdminToolKeyAsync(); },
         Sent("GET /api/AdminTool/Key").Accept("application/json"), Answer::Json(200, R"({"Id":"k1","Value":"v"})"),
         Succeeds(200, R"({"Id":"k1","Value":"v"})")},
        {"GetApiAdminToolRoleControlAsync on a base address ending in /",
         [](A& a) { a.SetBaseUrl(*a.BaseUrl() + "/"); return a.GetApiAdminToolRoleControlAsync("12", "7"); },
         Sent("GET /api/AdminTool/Role/Control").Query("roleId=12&controlId=7").Accept("application/json"),
         Answer::Json(200, kRoles), Succeeds(200, kRoles)},
        {"PutApiAdminToolRoleControlAsync", [](A& a) { return a.PutApiAdminToolRoleControlAsync("12", "7"); },
         Sent("PUT /api/AdminTool/Role/Control").Query("roleId=12&controlId=7").Accept("application/json")
             .ContentType("application/json; charset=utf-8"),
         Answer::Json(200, kRoles), Succeeds(200, kRoles)},
        {"GetApiAdminToolRolesAsync", [](A& a) { return a.GetApiAdminToolRolesAsync(); },
         Sent("GET /api/AdminTool/Roles").Accept("application/json"), Answer::Json(200, kRoles), Succeeds(200, kRoles)},
    });
    // clang-format on
}

// A status counts as success only if the operation lists it, so 201 and 204 end as Unexpected even
// though HTTP calls them successes. The two failure kinds treat missing content differently: a
// listed 401 reports it as "", while an unexpected status reports std::nullopt. A 200 whose JSON
// is null is a failure of its own, not an empty result.
TEST_F(AdminToolManagerApiConformance, StatusRows) {
    // clang-format off
    Run({
        // The standard set: 200 decoded, 401 and 403 as text.
        {"401 without content", [](A& a) { return a.GetApiAdminToolRolesAsync(); },
         Route("GET /api/AdminTool/Roles"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.GetApiAdminToolKeyAsync(); },
         Route("GET /api/AdminTool/Key"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"200 null", [](A& a) { return a.GetApiAdminToolControlAsync(); },
         Route("GET /api/AdminTool/Control"), Answer::Json(200, "null"), NullBody(200)},
        {"unlisted 204", [](A& a) { return a.PutApiAdminToolRoleControlAsync("1", "2"); },
         Route("PUT /api/AdminTool/Role/Control"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        {"unlisted 201", [](A& a) { return a.PostApiAdminToolControlPageAccessAsync("Home"); },
         Route("POST /api/AdminTool/Control/PageAccess"), Answer::Json(201, "[]"), Unexpected(201, "[]")},
        // The page-access read lists 200 alone.
        {"page access 401 is unexpected", [](A& a) { return a.GetApiAdminToolControlPageAccessAsync("Home"); },
         Route("GET /api/AdminTool/Control/PageAccess"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        {"page access 403 is unexpected", [](A& a) { return a.GetApiAdminToolControlPageAccessAsync("Home"); },
         Route("GET /api/AdminTool/Control/PageAccess"), Answer::Text(403, "no"), Unexpected(403, "no")},
    });
    // clang-format on
}

// With both ids absent the error must name roleId, which fixes the order of the checks. The
// controlId row passes "1" as the role so that the first check is passed and the second one is
// reached. The answer column is {} because NothingSent expects no request that could be answered.
TEST_F(AdminToolManagerApiConformance, ArgumentsAreCheckedInOrder) {
    // clang-format off
    Run({
        {"GetApiAdminToolControlPageAccessAsync", [](A& a) { return a.GetApiAdminToolControlPageAccessAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("pageName")},
        {"PostApiAdminToolControlPageAccessAsync", [](A& a) { return a.PostApiAdminToolControlPageAccessAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("pageName")},
        {"GetApiAdminToolControlPageAccessMeAsync",
         [](A& a) { return a.GetApiAdminToolControlPageAccessMeAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("pageName")},
        {"GetApiAdminToolRoleControlAsync both absent",
         [](A& a) { return a.GetApiAdminToolRoleControlAsync(std::nullopt, std::nullopt); },
         NothingSent(), {}, ArgumentNull("roleId")},
        {"PutApiAdminToolRoleControlAsync controlId", [](A& a) { return a.PutApiAdminToolRoleControlAsync("1", std::nullopt); },
         NothingSent(), {}, ArgumentNull("controlId")},
    });
    // clang-format on
}

}  // namespace
