// AppCommand: `tavrisk app [--service URL] [--data-dir DIR]`: the app in a window of the desktop (mouse,
// touch and keyboard). Without --service it runs against the demo scan store on 127.0.0.1 in this process
// and prints the demo account's e-mail and password (made at random for this run) to sign in with.
//
// Exit codes: 0 when the window is closed, 1 when no window can be opened, 2 for bad arguments. Main
// thread only.
#pragma once

#include <iosfwd>

namespace Tavrisk::Cli {

// `args` are the words after "app".
int RunApp(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace Tavrisk::Cli
