// DemoService: the scan store of `tavrisk demo` and `tavrisk app` (and of the road tests), on the service
// stand-in on 127.0.0.1: one account with a few phantom scans, encrypted as the scan store hands them out.
//
// It answers the connectivity probe, the sign-in (the account's e-mail and password; a fresh access and
// refresh token each time), the token refresh, the user record and its avatar, the scan list, the
// thumbnail addresses, the download addresses with their keys, the scan information, and the packages and
// thumbnails themselves (and, for an account with a second factor, the SMS request), all at its own address,
// so nothing the app asks for leaves 127.0.0.1. Every call for the signed-in user wants an access token it
// handed out; another gets 401. The password is made at random when the service is made and never built in.
//
// The packages are sent in kPackageSegments pieces `packagePause` apart, so that a download shows its
// progress. Thread-safe: the routes run on the stand-in's threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/ServiceStandIn.h"

namespace Tavrisk::Support {

class DemoService {
public:
    struct DemoScan {
        std::string id;
        std::string fileName;
        std::string createdAt;  // ISO 8601, UTC
        int size = 0;           // voxels along each axis
    };

    static constexpr std::size_t kPackageSegments = 20;
    static constexpr const char* kEmail = "demo@tavrisk.example";

    struct Options {
        // Voxels along each axis of the largest scan.
        int scanSize = 96;
        std::chrono::milliseconds packagePause{40};
        // The account asks for a second factor: a sign-in without a code is answered 204 with the masked
        // phone number, and the code (made at random) is taken by SMS or from an authenticator alike.
        bool secondFactor = false;
    };

    DemoService();
    explicit DemoService(const Options& options);
    ~DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    // Makes the scans and their packages, then starts the stand-in. Throws when the socket cannot be set up.
    void Start();
    void Stop();

    std::string BaseUrl() const;
    // The address of the connectivity probe.
    std::string ProbeAddress() const;
    const std::string& Email() const { return email_; }
    const std::string& Password() const { return password_; }
    // The second factor's code; empty when the account asks for none.
    const std::string& Code() const { return code_; }
    // How many SMS codes were asked for.
    int SmsRequests() const;
    // Newest first, as the library lays them out.
    const std::vector<DemoScan>& Scans() const { return scans_; }

    ServiceStandIn& server() { return server_; }

private:
    struct State;
    void AddRoutes();

    Options options_;
    std::string email_;
    std::string password_;
    std::string code_;
    std::vector<DemoScan> scans_;
    std::shared_ptr<State> state_;
    ServiceStandIn server_;
};

}  // namespace Tavrisk::Support
