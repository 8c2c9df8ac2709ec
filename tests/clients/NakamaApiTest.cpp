/*
 * Runs one table of rows against the Nakama keys call; each row pairs a call with the request it
 * must send, a canned answer and the outcome the caller must see. Rows with Sent spell out the
 * headers, while rows with Route name just the method and path and look at how the answer is
 * handled.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/clients/identity/NakamaApi.h"
#include "tests/support/ClientConformance.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::Support::Answer;
using A = Tavrisk::NakamaApi;

// Served as the answer and expected back as the result, so Id, Name and Key must each survive
// decoding.
constexpr const char* kKeys = R"([{"Id":"1","Name":"server","Key":"k"}])";

class NakamaApiConformance : public ClientConformance<A> {};

// An absent context and an empty one must stay distinct: std::nullopt drops the dicom-context
// header, "" sends it with no value.
TEST_F(NakamaApiConformance, Table) {
    // clang-format off
    Run({
        {"GetApiNakamaKeysAsync", [](A& a) { return a.GetApiNakamaKeysAsync("study 4"); },
         Sent("GET /api/Nakama/Keys").Accept("text/plain").Header("dicom-context", "study 4"),
         Answer::Json(200, kKeys), Succeeds(200, kKeys)},
        {"no context, no header", [](A& a) { return a.GetApiNakamaKeysAsync(std::nullopt); },
         Sent("GET /api/Nakama/Keys").Accept("text/plain").Header("dicom-context", std::nullopt),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
        {"an empty context is sent empty", [](A& a) { return a.GetApiNakamaKeysAsync(""); },
         Sent("GET /api/Nakama/Keys").Accept("text/plain").Header("dicom-context", ""),
         Answer::Json(200, "[]"), Succeeds(200, "[]")},
        // 200 alone is listed.
        {"200 null", [](A& a) { return a.GetApiNakamaKeysAsync(std::nullopt); },
         Route("GET /api/Nakama/Keys"), Answer::Json(200, "null"), NullBody(200)},
        {"401 is unexpected", [](A& a) { return a.GetApiNakamaKeysAsync(std::nullopt); },
         Route("GET /api/Nakama/Keys"), Answer::Empty(401), Unexpected(401, std::nullopt)},
        {"204 is unexpected", [](A& a) { return a.GetApiNakamaKeysAsync(std::nullopt); },
         Route("GET /api/Nakama/Keys"), Answer::Empty(204), Unexpected(204, std::nullopt)},
    });
    // clang-format on
}

}  // namespace
