// The transport's certificate checks against a small HTTPS server on 127.0.0.1 whose self-signed
// certificate the test makes: verification is always on, and only a trusted-certificates file that names the
// certificate lets the request through.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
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

// The main thread is bound before the server starts and cleared only after it has stopped.
// GoogleTest builds a new fixture for each test, so the answer counts checked below cover one
// test's requests alone.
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
        // Each call builds its own settings and client, so one outcome carries no trust setting
        // over to the next.
        HttpSettings settings;
        settings.connectTimeout = 2s;
        settings.responseHeadersTimeout = 2s;
        settings.trustedCertificatesFile = std::move(trusted);
        // The client is a temporary that is gone at the end of this statement, so the task has to
        // finish without it.
        auto task = HttpClient(settings).SendAsync({"GET", server_.BaseUrl() + "/x"});
        // EXPECT, not ASSERT, because ASSERT returns no value and cannot be used in a function
        // that must return one.
        EXPECT_TRUE(Testing::RunUntilComplete(task));
        // A failed request surfaces here as an exception from Result(). Only HttpError becomes a
        // kind; another exception type leaves Get and fails the test.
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
    // Must stay declared before server_, which is constructed from it: members are initialised in
    // declaration order.
    TlsIdentity identity_ = TlsIdentity::SelfSigned("127.0.0.1");
    TlsStandIn server_{identity_};
};

TEST_F(HttpTlsTest, ASelfSignedCertificateIsRefusedUnlessTrustedByName) {
    // The parentheses around the variant keep the comma in its template arguments from splitting
    // the macro's arguments.
    EXPECT_EQ(Get(std::nullopt), (std::variant<std::string, HttpErrorKind>(HttpErrorKind::Tls)))
        << "the system's store does not know it";

    // This certificate is made for the same host, so only the certificate itself differs, not the
    // name.
    const auto other = folder_ / "other.pem";
    Tavrisk::Testing::WriteAll(other, TlsIdentity::SelfSigned("127.0.0.1").certificatePem);
    EXPECT_EQ(Get(other.string()), (std::variant<std::string, HttpErrorKind>(HttpErrorKind::Tls)))
        << "a file that names another certificate";

    const auto mine = folder_ / "server.pem";
    Tavrisk::Testing::WriteAll(mine, identity_.certificatePem);
    EXPECT_EQ(Get(mine.string()), (std::variant<std::string, HttpErrorKind>(std::string("ok"))));
    // Three requests were made, and only the last got past the handshake to an answer.
    EXPECT_EQ(server_.Answered(), 1);
}

// Sets an environment variable for its own life.
class ScopedVariable {
public:
    // Replaces a value already set. The name is kept as a pointer, so it must outlive the object,
    // as a literal does.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
};

// The name OpenSSL looks a certificate up by in a certificate folder: its subject's hash, ".0".
std::string HashedName(const std::string& pem) {
    // The BIO reads the string in place, without a copy, so pem must live until the BIO is freed.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (certificate == nullptr)
        return "unreadable";
    // Eight hex digits, ".0" and the terminator take 11 of the 16 bytes. The zero padding matters,
    // as OpenSSL looks for all eight digits.
    char name[16];
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate));
    X509_free(certificate);
    return name;
}

TEST_F(HttpTlsTest, TheCertificateVariablesOfOpenSslMakeACertificateTrusted) {
    using Outcome = std::variant<std::string, HttpErrorKind>;
    const auto file = folder_ / "server.pem";
    Tavrisk::Testing::WriteAll(file, identity_.certificatePem);
    const auto hashed = folder_ / "certs";
    std::filesystem::create_directories(hashed);
    Tavrisk::Testing::WriteAll(hashed / HashedName(identity_.certificatePem), identity_.certificatePem);
    const auto other = folder_ / "other.pem";
    Tavrisk::Testing::WriteAll(other, TlsIdentity::SelfSigned("127.0.0.1").certificatePem);

    EXPECT_EQ(Get(std::nullopt), Outcome(HttpErrorKind::Tls)) << "no variable: the system's store alone";
    {
        // Set while the process runs, so the variable must still take effect after an earlier
        // request was refused.
        ScopedVariable variable("SSL_CERT_FILE", file.string());
        EXPECT_EQ(Get(std::nullopt), Outcome(std::string("ok")));
        EXPECT_EQ(Get(other.string()), Outcome(HttpErrorKind::Tls)) << "the client's own file comes first";
    }
    {
        ScopedVariable variable("SSL_CERT_DIR", hashed.string());
        EXPECT_EQ(Get(std::nullopt), Outcome(std::string("ok")));
    }
    // Both variables are gone again, so trust gained through them must not linger. Of the five
    // requests, two were answered.
    EXPECT_EQ(Get(std::nullopt), Outcome(HttpErrorKind::Tls));
    EXPECT_EQ(server_.Answered(), 2);
}

TEST_F(HttpTlsTest, ARefusalIsLoggedByItsReason) {
    Log::Capture capture;
    EXPECT_EQ(Get(std::nullopt), (std::variant<std::string, HttpErrorKind>(HttpErrorKind::Tls)));
    EXPECT_TRUE(capture.Contains("self-signed certificate"));
}

TEST_F(HttpTlsTest, ACertificateForAnotherHostIsRefusedEvenWhenTrusted) {
    const TlsIdentity elsewhere = TlsIdentity::SelfSigned("elsewhere.test");
    // A second server, reached by an address its certificate does not name. Its certificate is
    // trusted below, which leaves the host name as the only ground for refusal.
    TlsStandIn wrongName(elsewhere);
    wrongName.Start();
    const auto file = folder_ / "elsewhere.pem";
    Tavrisk::Testing::WriteAll(file, elsewhere.certificatePem);
    HttpSettings settings;
    settings.trustedCertificatesFile = file.string();
    auto task = HttpClient(settings).SendAsync({"GET", wrongName.BaseUrl() + "/x"});
    // ASSERT stops here, so Result() is not asked of an unfinished task.
    ASSERT_TRUE(Testing::RunUntilComplete(task));
    try {
        task.Result();
        // Reached only when nothing was thrown; without it an accepted certificate would go
        // unnoticed here.
        ADD_FAILURE() << "accepted";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::Tls) << e.what();
    }
    EXPECT_EQ(wrongName.Answered(), 0);
}

}  // namespace
