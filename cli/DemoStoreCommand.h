// DemoStoreCommand: `tavrisk demo-store`: the demo scan store on 127.0.0.1 as a process of its own, for
// trying `tavrisk demo --service` and `tavrisk app --service` against it. It prints its address, then the
// account's e-mail and password (one a line), and serves until it gets SIGINT or SIGTERM.
#pragma once

#include <iosfwd>

namespace Tavrisk::Cli {

int RunDemoStore(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace Tavrisk::Cli
