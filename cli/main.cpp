// tavrisk: the command-line front end.
#include <cstring>
#include <iostream>
#include <string_view>

#include "cli/Version.h"
#include "cli/ViewCommand.h"

namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: tavrisk [--help] [--version] <command> [options]\n"
           "\n"
           "Commands:\n"
           "  view FILE [--out DIR] [--size WxH]   write the four views of a VXL scan as PNG files\n"
           "\n"
           "Options:\n"
           "  --help      show this text\n"
           "  --version   show the version\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(std::cerr);
        return 2;
    }
    std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h" || arg == "help") {
        PrintHelp(std::cout);
        return 0;
    }
    if (arg == "--version") {
        std::cout << "tavrisk " << TAVRISK_VERSION << "\n";
        return 0;
    }
    if (arg == "view")
        return Tavrisk::Cli::RunView(argc - 2, argv + 2, std::cout, std::cerr);
    std::cerr << "tavrisk: unknown command '" << arg << "'\n";
    PrintHelp(std::cerr);
    return 2;
}
