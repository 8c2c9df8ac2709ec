// DemoCommand: `tavrisk demo [--out DIR] [--screenshots DIR] [--service URL] [--data-dir DIR]`: the road of
// one scan through the app's screens, headless: sign-in on the sign-in screen, the library, the download of
// the first scan with its progress printed, the viewer, and the four views written as PNG files. Without
// --service it runs against the demo scan store on 127.0.0.1 in this process.
//
// Exit codes: 0 when the road ends with the pictures, 1 when a step fails (it is named), 2 for bad
// arguments. Main thread only.
#pragma once

#include <iosfwd>

namespace Tavrisk::Cli {

// `args` are the words after "demo".
int RunDemo(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace Tavrisk::Cli
