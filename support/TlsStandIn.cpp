/*
 * Makes a self-signed certificate and answers HTTPS requests with it on a loopback port, using
 * OpenSSL over plain blocking sockets. SelfSigned builds key and certificate in memory and hands
 * them on as PEM text; Start parses that text back into a TLS context, opens the listener and,
 * last, launches the thread that runs Serve. Serve reads context_ and listener_ without a lock, so
 * both are set before the thread starts, and Stop joins it before closing the listener. The stop
 * flag and the answer count are atomics because they cross threads while Serve runs.
 */
#include "support/TlsStandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace Tavrisk::Support {

namespace {

// The free function is a template argument, so the deleter holds no data and the owning pointers
// below stay the size of a raw pointer. It must return void, as BIO_free_all does.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

void Require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("TLS stand-in: ") + what);
    }
}

// The bytes behind BIO_get_mem_data belong to the BIO, so they are copied into the string before
// the BIO is freed on return.
std::string Pem(const std::function<int(BIO*)>& write) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    Require(bio && write(bio.get()) == 1, "PEM writing failed");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// BIO_new_mem_buf reads the caller's bytes in place, without a copy: `pem` must outlive the
// returned reader.
BioPtr Reader(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Require(bio != nullptr, "no memory for a PEM reader");
    return bio;
}

bool IsAddress(const std::string& host) {
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

}  // namespace

TlsIdentity TlsIdentity::SelfSigned(const std::string& host) {
    KeyPtr key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "no key");
    CertPtr cert(X509_new());
    Require(cert != nullptr, "no certificate");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extension added below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()),
                               -1, -1, 0);
    // The issuer is a copy of the subject as it stands now, so the common name has to be in place
    // first.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    const std::string alt = (IsAddress(host) ? "IP:" : "DNS:") + host;
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, alt.c_str()));
    Require(ext && X509_add_ext(cert.get(), ext.get(), -1) == 1, "no subject alternative name");
    // Signing comes after every field and extension is set, since the signature covers them all.
    // X509_sign returns the signature's length, hence the test for more than zero.
    Require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing failed");

    TlsIdentity identity;
    identity.certificatePem = Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
    identity.privateKeyPem = Pem([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return identity;
}

struct TlsStandIn::Context {
    std::unique_ptr<SSL_CTX, Deleter<SSL_CTX, SSL_CTX_free>> ctx;
};

TlsStandIn::TlsStandIn(TlsIdentity identity) : identity_(std::move(identity)) {
}

TlsStandIn::~TlsStandIn() {
    Stop();
}

void TlsStandIn::Start() {
    auto context = std::make_unique<Context>();
    context->ctx.reset(SSL_CTX_new(TLS_server_method()));
    Require(context->ctx != nullptr, "no TLS context");
    BioPtr certBio = Reader(identity_.certificatePem);
    CertPtr cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    BioPtr keyBio = Reader(identity_.privateKeyPem);
    KeyPtr key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    Require(cert && key, "the identity does not load");
    Require(SSL_CTX_use_certificate(context->ctx.get(), cert.get()) == 1 &&
                SSL_CTX_use_PrivateKey(context->ctx.get(), key.get()) == 1,
            "the identity is not usable");
    context_ = std::move(context);

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        throw std::system_error(errno, std::generic_category(), "socket");
    }
    // The port stays zero, which asks the system for a free one; getsockname then writes the
    // chosen port into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(listener_, 16) < 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) < 0) {
        // Saved at once, because close may overwrite errno before the exception is built.
        const int error = errno;
        ::close(listener_);
        listener_ = -1;
        throw std::system_error(error, std::generic_category(), "bind");
    }
    port_ = ntohs(address.sin_port);
    stopping_ = false;
    thread_ = std::thread([this] { Serve(); });
}

void TlsStandIn::Stop() {
    // Without a running thread there is nothing to undo, so a Stop before Start, or the destructor
    // after a Stop, returns here.
    if (!thread_.joinable()) {
        return;
    }
    stopping_ = true;
    thread_.join();
    ::close(listener_);
    listener_ = -1;
}

std::string TlsStandIn::BaseUrl() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

void TlsStandIn::Serve() {
    // OpenSSL writes with write(2): a client that hung up must give EPIPE here, not end the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stopping_) {
        pollfd fd{listener_, POLLIN, 0};
        // The 50 ms limit bounds how long an idle server takes to notice stopping_. A timeout and
        // an interrupted poll both go back to that check.
        if (::poll(&fd, 1, 50) <= 0) {
            continue;
        }
        const int conn = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            continue;
        }
        // A client that goes quiet cannot hold the server for long.
        const timeval limit{2, 0};
        ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(conn, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::unique_ptr<SSL, Deleter<SSL, SSL_free>> ssl(SSL_new(context_->ctx.get()));
        if (ssl && SSL_set_fd(ssl.get(), conn) == 1 && SSL_accept(ssl.get()) == 1) {
            std::string head;
            char block[4096];
            // Headers may arrive in several reads, so the blank line is sought in all that was
            // gathered. Reading ends at 65536 bytes or more without one, and such a request gets
            // no answer.
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const int n = SSL_read(ssl.get(), block, sizeof block);
                if (n <= 0) {
                    break;
                }
                head.append(block, static_cast<std::size_t>(n));
            }
            if (head.find("\r\n\r\n") != std::string::npos) {
                constexpr std::string_view answer =
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                if (SSL_write(ssl.get(), answer.data(), static_cast<int>(answer.size())) > 0) {
                    ++answered_;
                }
            }
            SSL_shutdown(ssl.get());
        }
        // SSL_set_fd leaves the descriptor to the caller, so freeing the session does not close
        // it; the close that follows does, after failed handshakes too.
        ssl.reset();
        ::close(conn);
    }
}

}  // namespace Tavrisk::Support
