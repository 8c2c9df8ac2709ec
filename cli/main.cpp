// tavrisk: the command-line front end.
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "cli/AppCommand.h"
#include "cli/DemoCommand.h"
#include "cli/DemoStoreCommand.h"
#include "cli/Version.h"
#include "cli/ViewCommand.h"
#include "engine/core/Application.h"
#include "support/PhantomShapes.h"

namespace {

// The stream tells the two uses apart: std::cout when help was asked for, std::cerr when main
// refuses the command line, so usage text printed for an error stays out of standard output.
void PrintHelp(std::ostream& out) {
    out << "Usage: tavrisk [--help] [--version] <command> [options]\n"
           "\n"
           "Options:\n"
           "  --help      show this text\n"
           "  --version   show the version\n"
           "\n"
           "Commands:\n"
           "  phantom KIND OUT.vxl [--size N]      write a phantom scan (see tavrisk phantom --help)\n"
           "  view FILE [--out DIR] [--size WxH]   write the four views of a VXL scan as PNG files\n"
           "  demo [--out DIR] [--screenshots DIR] [--service URL]\n"
           "                                       the road of a scan: sign-in, library, download, viewer\n"
           "  app [--service URL]                  the app in a window (a demo account is printed)\n"
           "  demo-store                           serve the demo scan store on 127.0.0.1\n";
}

void PrintPhantomHelp(std::ostream& out) {
    out << "Usage: tavrisk phantom KIND OUT.vxl [--size N]\n"
           "\n"
           "Writes a phantom VXL scan of N x N x N voxels (N from 1 to 2048, default 128).\n"
           "\n"
           "Kinds:\n"
           "  sphere   value 1 inside a centred ball of radius 0.4 N, 0 outside; voxel size 1\n"
           "  ramp     value rising from 0 at the first column to 1 at the last (along x); voxel size 1\n"
           "  head     a head-sized object in a 240 mm cube: skull, brain, two ventricles and a marker\n"
           "           bead on the +x side near the top\n";
}

// `tavrisk phantom ...`; argv holds the words after "phantom".
int Phantom(int argc, char** argv) {
    using Tavrisk::Support::PhantomShapes;
    // Kind and path are positional: the first word that is not an option fills `kind`, the second
    // fills `out`, and a third is refused. Options may stand anywhere between them, so "sphere
    // --size 64 a.vxl" and "--size 64 sphere a.vxl" mean the same.
    std::optional<PhantomShapes::Kind> kind;
    std::optional<std::filesystem::path> out;
    int size = 128;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Words are handled strictly from left to right, so help is shown only if nothing before
        // it was refused: "cube --help" ends at the unknown kind with code 2.
        if (arg == "--help" || arg == "-h") {
            PrintPhantomHelp(std::cout);
            return 0;
        }
        if (arg == "--size") {
            if (i + 1 >= argc) {
                std::cerr << "tavrisk phantom: --size needs a number\n";
                return 2;
            }
            // Moves `i` past the number as well, so the next turn of the loop does not take it for
            // a kind or a path.
            const std::string_view number = argv[++i];
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), size);
            // from_chars stops at the first character it cannot use, so "64x" yields 64 without an
            // error; comparing `end` with the end of the word refuses it. A number too large for
            // int comes back as an error, and 0 fails the range test.
            if (error != std::errc() || end != number.data() + number.size() || size < 1 ||
                size > PhantomShapes::MaxSize) {
                std::cerr << "tavrisk phantom: the size must be a whole number from 1 to "
                          << PhantomShapes::MaxSize << ", not '" << number << "'\n";
                return 2;
            }
        } else if (!kind) {
            kind = PhantomShapes::ParseKind(arg);
            if (!kind) {
                std::cerr << "tavrisk phantom: unknown kind '" << arg << "' (sphere, ramp or head)\n";
                return 2;
            }
        } else if (!out) {
            out = std::filesystem::path(arg);
        } else {
            std::cerr << "tavrisk phantom: unexpected argument '" << arg << "'\n";
            PrintPhantomHelp(std::cerr);
            return 2;
        }
    }
    // The loop can end with either word still missing, for example after "--size 64" alone.
    if (!kind || !out) {
        PrintPhantomHelp(std::cerr);
        return 2;
    }
    // A failed write gives code 1, which keeps it apart from the 2 of a bad command line.
    try {
        PhantomShapes::Write(*out, *kind, size);
    } catch (const std::exception& error) {
        std::cerr << "tavrisk phantom: " << error.what() << "\n";
        return 1;
    }
    // Measured on the written file: 8388608 bytes print as 8 MiB.
    const double mib = static_cast<double>(std::filesystem::file_size(*out)) / (1024.0 * 1024.0);
    std::cout << "Wrote " << out->string() << ": " << PhantomShapes::Name(*kind) << ", " << size << " x "
              << size << " x " << size << " voxels of " << PhantomShapes::VoxelSize(*kind, size) << ", "
              << mib << " MiB\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before a command is chosen, so whichever one runs finds the version in place.
    Engine::Application::SetVersion(TAVRISK_VERSION);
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
    // A command sees only its own words: for "tavrisk phantom ramp a.vxl" argc is 4, so Phantom
    // gets 2 words starting at "ramp". The check of argc above keeps argc - 2 from going below 0.
    if (arg == "phantom") {
        return Phantom(argc - 2, argv + 2);
    }
    if (arg == "view")
        return Tavrisk::Cli::RunView(argc - 2, argv + 2, std::cout, std::cerr);
    if (arg == "demo")
        return Tavrisk::Cli::RunDemo(argc - 2, argv + 2, std::cout, std::cerr);
    if (arg == "app")
        return Tavrisk::Cli::RunApp(argc - 2, argv + 2, std::cout, std::cerr);
    if (arg == "demo-store")
        return Tavrisk::Cli::RunDemoStore(argc - 2, argv + 2, std::cout, std::cerr);
    std::cerr << "tavrisk: unknown command '" << arg << "'\n";
    PrintHelp(std::cerr);
    return 2;
}
