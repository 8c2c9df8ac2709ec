/*
 * Checks the avatar client, whose upload sends a multipart form instead of JSON. The table tests
 * compare requests, statuses and refused arguments as rows given to Run. Two further tests work
 * directly on the fixture's server, because they need what a single row does not show: that
 * boundaries differ between two uploads, and that the caller's stream is closed after the call.
 * The upload takes over its stream once the form is built, so each call needs a file parameter of
 * its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "service/clients/identity/AvatarManagerApi.h"
#include "tests/support/ClientConformance.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace Tavrisk::Testing::Conformance;
using Tavrisk::FileParameter;
using Tavrisk::Support::Answer;
using A = Tavrisk::AvatarManagerApi;
using Text = std::optional<std::string>;

// Makes a file parameter over a new in-memory stream each time, so one upload cannot find the data
// already read or closed by another. Name and type are passed on as given, which keeps an absent
// value apart from an empty one: an absent name is replaced by a default, whereas an empty name
// makes the upload fail.
std::shared_ptr<FileParameter> Portrait(Text fileName, Text contentType) {
    return std::make_shared<FileParameter>(std::make_shared<std::istringstream>("PNGDATA"),
                                           std::move(fileName), std::move(contentType));
}

// Used by the table tests; the upload tests that talk to the server themselves have a separate
// fixture further down.
class AvatarManagerApiConformance : public ClientConformance<A> {};

// The boundary changes with each upload, so the form is checked by a content type prefix and by
// fragments of the body. Without a file name the part is called "file", the same as its field
// name. An absent or empty part type leaves out the part's Content-Type line, which is why the
// blank line follows the disposition directly in those rows. Replies are JSON strings with their
// quotes, although the requests accept text/plain.
TEST_F(AvatarManagerApiConformance, EveryOperationSendsItsRow) {
    // clang-format off
    Run({
        {"GetApiAvatarAsync", [](A& a) { return a.GetApiAvatarAsync("a b&c"); },
         Sent("GET /api/Avatar").Query("userId=a%20b%26c").Accept("text/plain"),
         Answer::Json(200, R"("https://cdn.example/a.png")"), Succeeds(200, R"("https://cdn.example/a.png")")},
        {"PostApiAvatarAsync", [](A& a) { return a.PostApiAvatarAsync("u1", Portrait("me.png", "image/png")); },
         Sent("POST /api/Avatar").Query("userId=u1").Accept("text/plain")
             .ContentTypePrefix("multipart/form-data; boundary=")
             .BodyContains("Content-Disposition: form-data; name=\"file\"; filename=\"me.png\"\r\n")
             .BodyContains("Content-Type: image/png\r\n\r\nPNGDATA\r\n"),
         Answer::Json(200, R"("stored")"), Succeeds(200, R"("stored")")},
        {"PostApiAvatarAsync with data alone", [](A& a) { return a.PostApiAvatarAsync("u1", Portrait(std::nullopt, std::nullopt)); },
         Sent("POST /api/Avatar").Query("userId=u1").Accept("text/plain")
             .ContentTypePrefix("multipart/form-data; boundary=")
             .BodyContains("Content-Disposition: form-data; name=\"file\"; filename=\"file\"\r\n\r\nPNGDATA\r\n"),
         Answer::Json(200, R"("stored")"), Succeeds(200, R"("stored")")},
        {"PostApiAvatarAsync with an empty type", [](A& a) { return a.PostApiAvatarAsync("u1", Portrait("me.png", "")); },
         Sent("POST /api/Avatar").Query("userId=u1").Accept("text/plain")
             .ContentTypePrefix("multipart/form-data; boundary=")
             .BodyContains("filename=\"me.png\"\r\n\r\nPNGDATA\r\n"),
         Answer::Json(200, R"("stored")"), Succeeds(200, R"("stored")")},
        {"DeleteApiAvatarAsync", [](A& a) { return a.DeleteApiAvatarAsync("u1"); },
         Sent("DELETE /api/Avatar").Query("userId=u1").Accept("text/plain"),
         Answer::Json(200, R"("removed")"), Succeeds(200, R"("removed")")},
    });
    // clang-format on
}

// A 400 is decoded for the read, so the JSON "no avatar" arrives as a typed value. For an upload
// the same kind of answer is unexpected and its text is kept raw, quotes included. The empty part
// type in the 400 upload row is valid input and does reach the server.
TEST_F(AvatarManagerApiConformance, StatusRows) {
    // clang-format off
    Run({
        // The standard set: 200 decoded, 401 and 403 as text.
        {"401 without content", [](A& a) { return a.DeleteApiAvatarAsync("u1"); },
         Route("DELETE /api/Avatar"), Answer::Empty(401), Fails(401, "OAuth - Unauthorized", "")},
        {"403 with text", [](A& a) { return a.PostApiAvatarAsync("u1", Portrait("a", "image/png")); },
         Route("POST /api/Avatar"), Answer::Text(403, "no"), Fails(403, "OAuth - Forbidden", "no")},
        {"200 null", [](A& a) { return a.GetApiAvatarAsync("u1"); },
         Route("GET /api/Avatar"), Answer::Json(200, "null"), NullBody(200)},
        {"unlisted 204", [](A& a) { return a.GetApiAvatarAsync("u1"); },
         Route("GET /api/Avatar"), Answer::Empty(204), Unexpected(204, std::nullopt)},
        // The read alone decodes a 400.
        {"GetApiAvatarAsync 400", [](A& a) { return a.GetApiAvatarAsync("u1"); },
         Route("GET /api/Avatar"), Answer::Json(400, R"("no avatar")"),
         FailsWith<Text>(400, "Request failed.", "", R"("no avatar")")},
        {"GetApiAvatarAsync 400 null", [](A& a) { return a.GetApiAvatarAsync("u1"); },
         Route("GET /api/Avatar"), Answer::Json(400, "null"), NullBody(400)},
        {"PostApiAvatarAsync 400 is unexpected", [](A& a) { return a.PostApiAvatarAsync("u1", Portrait("a", "")); },
         Route("POST /api/Avatar"), Answer::Json(400, R"("too big")"), Unexpected(400, R"("too big")")},
        {"DeleteApiAvatarAsync 400 is unexpected", [](A& a) { return a.DeleteApiAvatarAsync("u1"); },
         Route("DELETE /api/Avatar"), Answer::Empty(400), Unexpected(400, std::nullopt)},
    });
    // clang-format on
}

// An upload lacking both arguments names userId, so that check comes before the one for the file.
// The last three rows pass both checks and fail while the part is being made: a name of blanks or
// of no characters is refused, and so is the type "png", which has no slash and subtype. Even then
// nothing may be sent.
TEST_F(AvatarManagerApiConformance, ArgumentsAreCheckedInOrder) {
    // clang-format off
    Run({
        {"GetApiAvatarAsync", [](A& a) { return a.GetApiAvatarAsync(std::nullopt); }, NothingSent(), {}, ArgumentNull("userId")},
        {"DeleteApiAvatarAsync", [](A& a) { return a.DeleteApiAvatarAsync(std::nullopt); },
         NothingSent(), {}, ArgumentNull("userId")},
        {"upload without both", [](A& a) { return a.PostApiAvatarAsync(std::nullopt, nullptr); },
         NothingSent(), {}, ArgumentNull("userId")},
        {"upload without a file", [](A& a) { return a.PostApiAvatarAsync("u1", nullptr); },
         NothingSent(), {}, ArgumentNull("file")},
        // A file from which no part can be made fails as the HTTP client would.
        {"blank file name", [](A& a) { return a.PostApiAvatarAsync("u1", Portrait(" \t", "image/png")); },
         NothingSent(), {}, Throws<std::invalid_argument>()},
        {"empty file name", [](A& a) { return a.PostApiAvatarAsync("u1", Portrait("", std::nullopt)); },
         NothingSent(), {}, Throws<std::invalid_argument>()},
        {"part type that is no media type", [](A& a) { return a.PostApiAvatarAsync("u1", Portrait("a.png", "png")); },
         NothingSent(), {}, Throws<std::invalid_argument>()},
    });
    // clang-format on
}

// Gives direct access to server_, so that a test can send several calls and then read the recorded
// requests.
class AvatarUploadTest : public Tavrisk::Testing::ServiceFixture {};

// Sends the same upload twice, so a difference in boundary can come only from the client and not
// from the input.
TEST_F(AvatarUploadTest, EveryUploadDrawsItsOwnBoundary) {
    server_.On("POST", "/api/Avatar", Answer::Json(200, R"("stored")"));
    A api;
    Await(api.PostApiAvatarAsync("u1", Portrait("a.png", "image/png")));
    Await(api.PostApiAvatarAsync("u1", Portrait("a.png", "image/png")));
    const auto requests = server_.Requests();
    // Stops the test here on a wrong count, since the loop below indexes both requests without
    // checking.
    ASSERT_EQ(requests.size(), 2u);
    std::string boundaries[2];
    for (int i = 0; i < 2; ++i) {
        const std::string type = requests[i].Header("Content-Type").value_or("");
        const std::string prefix = "multipart/form-data; boundary=";
        // Must be an ASSERT: a missing header gives "", and taking the substring after the
        // 30-character prefix would then throw std::out_of_range.
        ASSERT_TRUE(type.starts_with(prefix)) << type;
        boundaries[i] = type.substr(prefix.size());
        // A UUID has 32 hex digits and 4 hyphens, 36 characters in all; quotes around the boundary
        // would make it 38.
        EXPECT_EQ(boundaries[i].size(), 36u) << "a UUID without quotes";
        // Multipart framing puts "--" before the boundary to open a part, and adds "--" after it
        // to close the form. Checking both ends shows that the body uses the boundary which the
        // header announces.
        EXPECT_TRUE(requests[i].body.starts_with("--" + boundaries[i] + "\r\n"));
        EXPECT_TRUE(requests[i].body.ends_with("\r\n--" + boundaries[i] + "--\r\n"));
    }
    EXPECT_NE(boundaries[0], boundaries[1]);
}

TEST_F(AvatarUploadTest, TheUploadClosesTheFileWhateverTheAnswer) {
    // Declared ahead of the streams, so it is destroyed after them, including the last one, which
    // is still open when the test ends.
    Tavrisk::Testing::TempFolder folder;
    Tavrisk::Testing::WriteAll(folder / "me.png", "PNGDATA");
    // One success and one failure, to show that closing does not depend on the outcome.
    for (const int status : {200, 500}) {
        server_.On("POST", "/api/Avatar", Answer::Json(status, R"("stored")"));
        // The test keeps its own shared pointer to the stream, so it can still ask whether the
        // file is open after the call has finished with it.
        auto data = std::make_shared<std::ifstream>(folder / "me.png", std::ios::binary);
        ASSERT_TRUE(data->is_open());
        auto file = std::make_shared<FileParameter>(data, "me.png", "image/png");
        A api;
        auto task = api.PostApiAvatarAsync("u1", file);
        // Runs the task to its end without asking for its result, because the 500 is expected to
        // leave it faulted and the next line reads that state.
        ASSERT_TRUE(StepUntilComplete(task));
        EXPECT_EQ(task.IsFaulted(), status != 200);
        EXPECT_FALSE(data->is_open()) << "answered " << status;
    }
    // The last request belongs to the 500 turn. Finding the data in it shows that the file was
    // read into the body before being closed.
    EXPECT_NE(server_.Requests().back().body.find("PNGDATA"), std::string::npos);

    // A call refused before the form is built leaves the file open: it never became the request's.
    auto data = std::make_shared<std::ifstream>(folder / "me.png", std::ios::binary);
    A api;
    // The absent userId is refused first, although the file parameter is valid, so the upload
    // never gets to the stream.
    Failure<Tavrisk::ArgumentNullException>(
        api.PostApiAvatarAsync(std::nullopt, std::make_shared<FileParameter>(data)));
    EXPECT_TRUE(data->is_open());
}

}  // namespace
