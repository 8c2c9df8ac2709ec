/*
 * Turns the words after "app" into options, then opens a window, builds the app's scene and runs
 * it there until the window's loop returns. Bad arguments end the run before anything is set up.
 * The data folder, window, app and scene are locals of RunApp, so they go in reverse order: the
 * scene first, the data folder last.
 */
#include "cli/AppCommand.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/DataFolder.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Scene.h"
#include "engine/window/Window.h"
#include "support/DemoApp.h"
#include "viewer/render/VolumeShaders.h"

namespace Tavrisk::Cli {
namespace {

void PrintAppHelp(std::ostream& out) {
    out << "Usage: tavrisk app [--service URL] [--data-dir DIR]\n"
           "\n"
           "Opens the app in a window: sign in, browse the scan library, download a scan and view it.\n"
           "Without --service it runs against a demo scan store started in this process on 127.0.0.1,\n"
           "and prints the demo account to sign in with.\n"
           "  --service URL   use the service at URL (its connectivity probe at the same host)\n"
           "  --data-dir DIR  keep downloads and settings in DIR (default: the app's data folder)\n";
}

}  // namespace

int RunApp(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::optional<std::string> service;
    std::optional<std::filesystem::path> dataDir;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintAppHelp(out);
            return 0;
        }
        // An option that needs a value but stands last fails this test and ends up in the refusal
        // below, so a lone "--service" gives exit code 2.
        if (arg == "--service" && i + 1 < argc) {
            service = argv[++i];
        } else if (arg == "--data-dir" && i + 1 < argc) {
            dataDir = std::filesystem::path(argv[++i]);
        } else {
            err << "tavrisk app: unexpected argument '" << arg << "'\n";
            PrintAppHelp(err);
            return 2;
        }
    }

    Engine::Dispatcher::BindMainThread();
    // With false, no temporary folder is made: without --data-dir the app's default folder stays
    // in use, and downloads outlast the run.
    DataFolder data(dataDir, false);
    // The window comes first: its context becomes the engine's.
    std::unique_ptr<Engine::Window> window;
    try {
        window =
            Engine::Window::Open(Engine::Window::Options{.title = "Tavrisk", .width = 800, .height = 600});
    } catch (const std::exception& e) {
        err << "tavrisk app: no window: " << e.what() << "\n";
        return 1;
    }
    VolumeShaders::Register();

    Support::DemoApp::Options options;
    options.serviceUrl = service;
    Support::DemoApp app(options);
    // Null when no demo store runs in this process. The account is printed and flushed here
    // because Run below keeps this thread until the window is done.
    if (Support::DemoService* demo = app.service()) {
        out << "Demo scan store at " << demo->BaseUrl() << "\n"
            << "Sign in with the demo account:\n"
            << "  e-mail:   " << demo->Email() << "\n"
            << "  password: " << demo->Password() << "\n"
            << std::flush;
    }
    Engine::Scene scene;
    app.Build(scene);
    scene.Begin();
    window->Run(scene);
    return 0;
}

}  // namespace Tavrisk::Cli
