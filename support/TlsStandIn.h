// TlsStandIn: a very small HTTPS server on 127.0.0.1, for the tests of the transport's certificate checks
// (the service stand-in speaks plain HTTP).
//
// It serves one connection at a time with the certificate and key it was given, answering every request that
// completes the handshake with "200 OK" and the body "ok", then closing. A client that refuses the
// certificate simply ends the handshake; the server goes on to the next connection. TlsIdentity makes a
// self-signed certificate for a host (its name, or its address as an IP entry) with OpenSSL.
//
// Threads: one thread accepts and serves. Start, Stop and the accessors may be called from any thread; the
// destructor stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace Tavrisk::Support {

// A certificate and its private key, both PEM.
struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;

    // A new key (P-256) and a certificate for `host`, signed by that key, valid from an hour ago for a day.
    static TlsIdentity SelfSigned(const std::string& host);
};

class TlsStandIn {
public:
    explicit TlsStandIn(TlsIdentity identity);
    ~TlsStandIn();
    TlsStandIn(const TlsStandIn&) = delete;
    TlsStandIn& operator=(const TlsStandIn&) = delete;

    // Binds 127.0.0.1 on a port the system chooses. Throws std::runtime_error when the identity does not load
    // and std::system_error when the socket cannot be set up.
    void Start();
    void Stop();
    // "https://127.0.0.1:<port>".
    std::string BaseUrl() const;
    // Requests answered so far (handshakes that completed and sent a request).
    int Answered() const { return answered_.load(); }

private:
    void Serve();

    TlsIdentity identity_;
    struct Context;
    std::unique_ptr<Context> context_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

}  // namespace Tavrisk::Support
