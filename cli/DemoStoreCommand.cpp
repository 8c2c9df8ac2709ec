/*
 * Runs the store in the calling process: it reads the arguments, starts the service on threads of
 * its own, prints what a client needs to connect and then parks the calling thread until a stop
 * signal ends the service.
 */
#include "cli/DemoStoreCommand.h"

#include <signal.h>

#include <exception>
#include <iostream>
#include <string>

#include "support/DemoService.h"

namespace Tavrisk::Cli {

int RunDemoStore(int argc, char** argv, std::ostream& out, std::ostream& err) {
    Support::DemoService::Options options;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Arguments are taken in order, so help wins only over what follows it: an unknown word
        // before it has already returned 2.
        if (arg == "--help" || arg == "-h") {
            out << "Usage: tavrisk demo-store [--second-factor]\n"
                   "\n"
                   "Serves the demo scan store on 127.0.0.1 until stopped (Ctrl+C). Prints its address, "
                   "then\n"
                   "the demo account's e-mail and password, one a line.\n"
                   "  --second-factor  the account asks for a second factor; its code is printed as a "
                   "fourth line\n";
            return 0;
        }
        if (arg == "--second-factor") {
            options.secondFactor = true;
            continue;
        }
        err << "tavrisk demo-store: unexpected argument '" << arg << "'\n";
        return 2;
    }
    // Blocked before the server's threads start, so that they inherit the mask and the signal waits here.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // While blocked, a Ctrl+C that comes during start-up stays pending instead of ending the
    // process, and sigwait then returns at once.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    Support::DemoService service(options);
    try {
        service.Start();
    } catch (const std::exception& e) {
        err << "tavrisk demo-store: " << e.what() << "\n";
        return 1;
    }
    out << service.BaseUrl() << "\n" << service.Email() << "\n" << service.Password() << "\n";
    if (options.secondFactor)
        out << service.Code() << "\n";
    // The wait below can last indefinitely, and a program reading these lines through a pipe would
    // not see them while they sat in the buffer.
    out << std::flush;
    int received = 0;
    sigwait(&stop, &received);
    service.Stop();
    return 0;
}

}  // namespace Tavrisk::Cli
