#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/http/HttpClient.h"
#include "service/core/ConnectionCheck.h"
#include "service/core/ConnectionSettings.h"
#include "support/ServiceStandIn.h"
#include "tests/support/SceneFixture.h"

namespace {

using Tavrisk::ConnectionCheck;
using Tavrisk::Settings::ConnectionSettings;
using Tavrisk::Support::Answer;
using Tavrisk::Support::Fault;
using Tavrisk::Support::ServiceStandIn;

class ConnectionCheckTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        server_.Start();
        ConnectionSettings::ProbeAddress() = server_.BaseUrl() + "/generate_204";
    }
    void TearDown() override {
        server_.Stop();
        SceneFixture::TearDown();
    }

    bool Probe() {
        auto task = ConnectionCheck::InternetAvailable();
        EXPECT_TRUE(StepUntilComplete(task));
        return task.Result();
    }

    ServiceStandIn server_;
};

TEST_F(ConnectionCheckTest, AnySuccessStatusMeansOnline) {
    struct Case {
        Answer answer;
        bool online;
    };
    const Case cases[] = {
        {Answer::Empty(204), true},
        {Answer::Text(200, "<html>captive portal</html>"), true},
        {Answer::Empty(299), true},
        {Answer::Empty(404), false},
        {Answer::Text(503, "down"), false},
        {Answer::Empty(301), false},  // a redirect without a target is no success
    };
    for (const Case& c : cases) {
        server_.On("GET", "/generate_204", c.answer);
        EXPECT_EQ(Probe(), c.online) << c.answer.status;
    }
    // Six cases must leave six requests, so a result remembered from an earlier probe would show
    // up as a lower count.
    EXPECT_EQ(server_.Requests().size(), std::size(cases)) << "every probe is a new request";
    EXPECT_EQ(server_.Requests().front().method, "GET");
}

TEST_F(ConnectionCheckTest, FailuresAnswerFalse) {
    // The connection closes before any answer.
    server_.On("GET", "/generate_204", Answer::Empty(204).WithFault(Fault::CloseBeforeAnswer));
    EXPECT_FALSE(Probe());

    // No usable address at all.
    ConnectionSettings::ProbeAddress() = "not an address";
    EXPECT_FALSE(Probe());

    // Nobody listens on the port any more.
    const std::string address = server_.BaseUrl() + "/generate_204";
    // The address is taken while the server still runs, so it names a port that was in use until
    // now. TearDown stops the server again, so Stop must accept a repeated call.
    server_.Stop();
    ConnectionSettings::ProbeAddress() = address;
    EXPECT_FALSE(Probe());
}

TEST_F(ConnectionCheckTest, AHangingProbeEndsWithTheTimeOut) {
    const Engine::Http::HttpSettings saved = Engine::Http::HttpClient::DefaultSettings();
    Engine::Http::HttpSettings quick = saved;
    quick.responseHeadersTimeout = std::chrono::milliseconds(200);
    Engine::Http::HttpClient::SetDefaultSettings(quick);

    server_.On("GET", "/generate_204", Answer::Empty(204).WithFault(Fault::StallBeforeHeaders));
    EXPECT_FALSE(Probe());
    // The default settings outlive this test. The check above is an EXPECT, so a failure there
    // still reaches this restore.
    Engine::Http::HttpClient::SetDefaultSettings(saved);
    server_.ReleaseStalled();
}

}  // namespace
