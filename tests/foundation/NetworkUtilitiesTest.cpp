#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/HttpError.h"
#include "engine/platform/InAppBrowser.h"
#include "foundation/EnumHelper.h"
#include "foundation/NetworkUtilities.h"
#include "support/ServiceStandIn.h"
#include "tests/support/SceneFixture.h"

namespace Tavrisk {
namespace {

using Support::Answer;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

class NetworkUtilitiesTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // With the opener off, OpenLink still adds to OpenedUrls(), which is the list the first
        // test compares in call order.
        Engine::InAppBrowser::SetOpenerEnabled(false);
        server.Start();
    }
    void TearDown() override {
        server.Stop();
        SceneFixture::TearDown();
    }

    // Completion depends on the scene being stepped, so waiting on the task without
    // StepUntilComplete would not do. A timeout becomes a runtime_error, which keeps it distinct
    // from the HttpError that a failed download raises out of this call.
    std::optional<Bytes> Fetch(const std::string& address) {
        Engine::Task<std::optional<Bytes>> task = NetworkUtilities::GetDataFromURL(address);
        if (!StepUntilComplete(task))
            throw std::runtime_error("the download did not complete in time");
        return task.Result();
    }

    Support::ServiceStandIn server;
};

TEST_F(NetworkUtilitiesTest, OpenLinkHandsTheAddressToTheInAppBrowser) {
    NetworkUtilities::OpenLink(NetworkUtilities::Urls::REGISTER_ACCOUNT);
    NetworkUtilities::OpenLink("https://other.example/page");
    EXPECT_EQ(Engine::InAppBrowser::OpenedUrls(),
              (std::vector<std::string>{EnumHelper::ToEnumString(NetworkUtilities::Urls::REGISTER_ACCOUNT),
                                        "https://other.example/page"}));
}

TEST_F(NetworkUtilitiesTest, ReturnsTheBodyWhateverTheStatus) {
    // The length is given because the text holds a zero byte: built from the bare literal, the
    // string would end after 8 of its 10 bytes and the binary body would not be tested.
    const std::string png("\x89PNG\r\n\x1a\n\0\x01", 10);
    server.On("GET", "/thumb/7", Answer::Text(200, png));
    server.On("GET", "/gone", Answer::Text(404, "not here"));
    server.On("GET", "/empty", Answer::Empty(204));
    struct Case {
        std::string address;
        Bytes body;
    };
    const Case cases[] = {
        {server.BaseUrl() + "/thumb/7", BytesOf(png)},
        // Quotes anywhere are removed before the request is made.
        {"\"" + server.BaseUrl() + "/thumb/7\"", BytesOf(png)},
        {server.BaseUrl() + "/gone", BytesOf("not here")},
        {server.BaseUrl() + "/empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Fetch(c.address), c.body);
    }
    const std::vector<Support::Request> requests = server.Requests();
    // One request for each of the four cases, so the 404 is neither retried nor turned into a
    // failure.
    ASSERT_EQ(requests.size(), 4u);
    for (const Support::Request& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_FALSE(r.HasHeader("Authorization"));
    }
    // Index 1 is the address wrapped in quotes. A closing quote left in place would show up here
    // as part of the target.
    EXPECT_EQ(requests[1].target, "/thumb/7");
}

TEST_F(NetworkUtilitiesTest, ABlankAddressGivesNothingWithoutARequest) {
    for (const char* blank : {"", "   ", "\t\n"}) {
        EXPECT_EQ(Fetch(blank), std::nullopt);
    }
    // Checked once after all three blanks, since a request from an earlier one would still be
    // listed.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NetworkUtilitiesTest, FailuresOfTheTransportPassOn) {
    server.On("GET", "/close", Answer::Text(200, "x").WithFault(Support::Fault::CloseBeforeAnswer));
    struct Case {
        std::string address;
        Engine::Http::HttpErrorKind kind;
    };
    const Case cases[] = {
        {"not an address", Engine::Http::HttpErrorKind::InvalidAddress},
        {"/relative/path", Engine::Http::HttpErrorKind::InvalidAddress},
        {server.BaseUrl() + "/close", Engine::Http::HttpErrorKind::TransferBroken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        try {
            Fetch(c.address);
            // Reached only when Fetch returns normally. An exception of another type is not caught
            // below and fails the test by itself.
            ADD_FAILURE() << "no failure";
        } catch (const Engine::Http::HttpError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
}

}  // namespace
}  // namespace Tavrisk
