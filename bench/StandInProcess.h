// StandInProcess: the service stand-in in a process of its own, for benches whose bodies are large: the
// stand-in holds them in memory, and the measured children must not count them.
//
// The constructor forks; the child makes the stand-in, lets `routes` set it up, starts it, reports its port
// and serves until the object goes (its destructor closes a pipe, the child stops and is reaped).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "support/ServiceStandIn.h"

namespace Bench {

class StandInProcess {
public:
    explicit StandInProcess(const std::function<void(Tavrisk::Support::ServiceStandIn&)>& routes) {
        int portPipe[2];
        int stopPipe[2];
        if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0) {
            throw std::runtime_error("no pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(portPipe[0]);
            ::close(stopPipe[1]);
            Serve(routes, portPipe[1], stopPipe[0]);
            std::_Exit(0);
        }
        ::close(portPipe[1]);
        ::close(stopPipe[0]);
        stop_ = stopPipe[1];
        std::uint16_t port = 0;
        if (::read(portPipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) {
            throw std::runtime_error("the stand-in did not start");
        }
        ::close(portPipe[0]);
        base = "http://127.0.0.1:" + std::to_string(port);
    }
    ~StandInProcess() {
        ::close(stop_);  // the child's read ends, and it stops
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    // "http://127.0.0.1:<port>".
    std::string base;

private:
    static void Serve(const std::function<void(Tavrisk::Support::ServiceStandIn&)>& routes, int portOut,
                      int stopIn) {
        Tavrisk::Support::ServiceStandIn server;
        routes(server);
        server.Start();
        const std::uint16_t port = server.Port();
        (void)!::write(portOut, &port, sizeof port);
        ::close(portOut);
        char c;
        while (::read(stopIn, &c, 1) > 0) {
        }
        server.Stop();
    }

    pid_t pid_ = -1;
    int stop_ = -1;
};

}  // namespace Bench
