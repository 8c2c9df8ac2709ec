// The transport's certificate checks against a small HTTPS server on 127.0.0.1 whose self-signed
// certificate the test makes: verification is always on, and only a trusted-certificates file that names the
// certificate lets the request through.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "engine/async/Dispatcher.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpError.h"
#include "support/TlsStandIn.h"
#include "tests/support/AsyncTesting.h"
#include "tests/support/TempFolder.h"

using namespace Engine;
using namespace Engine::Http;
using namespace std::chrono_literals;
using Tavrisk::Support::TlsIdentity;
using Tavrisk::Support::TlsStandIn;

namespace {

class HttpTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dispatcher::BindMainThread();
        server_.Start();
    }
    void TearDown() override {
        server_.Stop();
        Dispatcher::ClearMain();
    }

    // The body, or the kind of the failure.
    std::variant<std::string, HttpErrorKind> Get(std::optional<std::string> trusted) {
        HttpSettings settings;
        settings.connectTimeout = 2s;
        settings.responseHeadersTimeout = 2s;
        settings.trustedCertificatesFile = std::move(trusted);
        auto task = HttpClient(settings).SendAsync({"GET", server_.BaseUrl() + "/x"});
        EXPECT_TRUE(Testing::RunUntilComplete(task));
        try {
            auto response = task.Result();
            auto body = response->ReadAsStringAsync();
            EXPECT_TRUE(Testing::RunUntilComplete(body));
            return body.Result();
        } catch (const HttpError& e) {
            return e.kind();
        }
    }

    Tavrisk::Testing::TempFolder folder_;
    TlsIdentity identity_ = TlsIdentity::SelfSigned("127.0.0.1");
    TlsStandIn server_{identity_};
};

TEST_F(HttpTlsTest, ASelfSignedCertificateIsRefusedUnlessTrustedByName) {
    EXPECT_EQ(Get(std::nullopt), (std::variant<std::string, HttpErrorKind>(HttpErrorKind::Tls)))
        << "the system's store does not know it";

    const auto other = folder_ / "other.pem";
    Tavrisk::Testing::WriteAll(other, TlsIdentity::SelfSigned("127.0.0.1").certificatePem);
    EXPECT_EQ(Get(other.string()), (std::variant<std::string, HttpErrorKind>(HttpErrorKind::Tls)))
        << "a file that names another certificate";

    const auto mine = folder_ / "server.pem";
    Tavrisk::Testing::WriteAll(mine, identity_.certificatePem);
    EXPECT_EQ(Get(mine.string()), (std::variant<std::string, HttpErrorKind>(std::string("ok"))));
    EXPECT_EQ(server_.Answered(), 1);
}

TEST_F(HttpTlsTest, ACertificateForAnotherHostIsRefusedEvenWhenTrusted) {
    const TlsIdentity elsewhere = TlsIdentity::SelfSigned("elsewhere.test");
    TlsStandIn wrongName(elsewhere);
    wrongName.Start();
    const auto file = folder_ / "elsewhere.pem";
    Tavrisk::Testing::WriteAll(file, elsewhere.certificatePem);
    HttpSettings settings;
    settings.trustedCertificatesFile = file.string();
    auto task = HttpClient(settings).SendAsync({"GET", wrongName.BaseUrl() + "/x"});
    ASSERT_TRUE(Testing::RunUntilComplete(task));
    try {
        task.Result();
        ADD_FAILURE() << "accepted";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::Tls) << e.what();
    }
    EXPECT_EQ(wrongName.Answered(), 0);
}

}  // namespace
