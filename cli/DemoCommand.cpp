/*
 * Takes one scan through the app's pages by working their controls and running frames until the
 * pages reach the expected state. RunDemo holds the sequence: arguments and credentials, set-up,
 * sign-in with a second factor if the page asks for one, download of the first row, opening it in
 * the viewer, and writing the views. The steps share one scene, advanced by a frame function that
 * is handed to each wait. A step that fails prints its reason through Failed and ends the run with
 * exit code 1.
 */
#include "cli/DemoCommand.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "app/LoginController.h"
#include "app/MainPageController.h"
#include "cli/DataFolder.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/ui/Canvas.h"
#include "foundation/CustomInputField.h"
#include "foundation/GlobalSettings.h"
#include "foundation/IconButton.h"
#include "foundation/PopupMessage.h"
#include "foundation/PopupMessageWindow.h"
#include "support/DemoApp.h"
#include "viewer/render/VolumeShaders.h"
#include "viewer/volume/VolumeComponent.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk::Cli {
namespace {

namespace fs = std::filesystem;

// Given to both the graphics and the canvas in RunDemo, as no window is opened here to supply a
// size.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

void PrintDemoHelp(std::ostream& out) {
    out << "Usage: tavrisk demo [--out DIR] [--screenshots DIR] [--service URL] [--data-dir DIR]\n"
           "\n"
           "Runs the road of one scan through the app's screens: signs in on the sign-in screen, lists the\n"
           "scan library, downloads and unpacks the first scan (its progress shown here), opens it in the\n"
           "viewer and writes the 3D view and the three slice views as volume.png, transverse.png,\n"
           "sagittal.png and coronal.png into DIR (default: tavrisk-demo in the current folder).\n"
           "Without --service it runs against a demo scan store started in this process on 127.0.0.1.\n"
           "  --screenshots DIR  also write a picture of each page as the road reaches it\n"
           "  --service URL      use the service at URL (its connectivity probe at the same host); the\n"
           "                     e-mail and password come from TAVRISK_EMAIL and TAVRISK_PASSWORD, or are\n"
           "                     asked for on the terminal (the password is not shown); an account with a\n"
           "                     second factor takes its code from TAVRISK_CODE or asks for it (not shown),\n"
           "                     by SMS or from the authenticator as TAVRISK_FACTOR says (sms, the default,\n"
           "                     or authenticator)\n"
           "  --data-dir DIR     keep downloads in DIR (default: a fresh folder, removed at the end)\n";
}

// The defaults are a run without options: pictures go into a folder under the current one, no page
// pictures are taken, the demo store runs in this process, and the data folder is temporary.
struct DemoRequest {
    fs::path out = "tavrisk-demo";
    std::optional<fs::path> screenshots;
    std::optional<std::string> service;
    std::optional<fs::path> dataDir;
};

// Prompts on stderr, which keeps them out of redirected standard output. The result is none only
// when no line could be read; an empty line comes back as an empty string, and the caller decides
// what that means.
std::optional<std::string> Ask(const std::string& prompt, bool hidden) {
    std::cerr << prompt << std::flush;
    termios saved{};
    // Echo is touched only if standard input is a terminal whose settings could be saved, since
    // those are needed to restore it. Piped input is simply read.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hidden && terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops what was typed before the prompt and not yet read, so stray keys do
        // not become part of the answer.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (hidden && terminal) {
        // Restored before the result of the read is looked at, so the echo comes back at end of
        // input too. The line break stands in for the Enter that was not shown.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    if (!read)
        return std::nullopt;
    return line;
}

std::optional<std::string> FromEnvironmentOrAsk(const char* variable, const std::string& prompt,
                                                bool hidden) {
    // A variable that is set but empty counts as not set and leads to the prompt.
    if (const char* value = std::getenv(variable); value && *value)
        return std::string(value);
    return Ask(prompt, hidden);
}

// The request, or the exit code of a help text or a refusal.
std::variant<DemoRequest, int> Parse(int argc, char** argv, std::ostream& out, std::ostream& err) {
    DemoRequest request;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value option standing last falls through to the refusal, so "--out" alone gives exit
        // code 2. Otherwise the next word is taken as the value whatever it looks like: "--out
        // --service" writes into a folder named "--service".
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            PrintDemoHelp(out);
            return 0;
        }
        if (arg == "--out" && hasValue) {
            request.out = argv[++i];
        } else if (arg == "--screenshots" && hasValue) {
            request.screenshots = fs::path(argv[++i]);
        } else if (arg == "--service" && hasValue) {
            request.service = argv[++i];
        } else if (arg == "--data-dir" && hasValue) {
            request.dataDir = fs::path(argv[++i]);
        } else {
            err << "tavrisk demo: unexpected argument '" << arg << "'\n";
            PrintDemoHelp(err);
            return 2;
        }
    }
    return request;
}

// Answers the second-factor page the sign-in opened: the factor TAVRISK_FACTOR names (SMS unless it says
// otherwise), the code from TAVRISK_CODE or the terminal, typed and sent through the page's controls. None
// when the code has been sent; otherwise why the road cannot go on.
std::optional<std::string> PassSecondFactor(Support::DemoApp& app, const Support::DemoApp::Frame& frame,
                                            const std::function<bool(LoginController::Pages)>& subPageIs,
                                            std::ostream& out) {
    // Unset and empty both mean SMS. Another value than the two known ones is refused before the
    // page is touched.
    const char* named = std::getenv("TAVRISK_FACTOR");
    const std::string factor = named && *named ? named : "sms";
    if (factor != "sms" && factor != "authenticator")
        return "TAVRISK_FACTOR is \"" + factor + "\"; it must be sms or authenticator";
    const bool sms = factor == "sms";
    MainScene& main = app.main();
    const Engine::Handle<IconButton> choice = sms ? main.smsChoice : main.authenticatorChoice;
    const Engine::Handle<CustomInputField> input = sms ? main.smsCodeInput : main.authenticatorCodeInput;
    const Engine::Handle<IconButton> submit = sms ? main.smsSubmit : main.authenticatorSubmit;
    // The handles are tested before use, so a page without the controls of the chosen factor gives
    // a reason to stop instead of a null access.
    if (!choice || !input || !submit)
        return std::string("the page offers no ") + (sms ? "SMS code" : "authenticator code");
    out << "Second factor: " << (main.maskedNumberDisplay ? main.maskedNumberDisplay->text() : "")
        << "\nChoosing the code " << (sms ? "by SMS" : "from the authenticator") << "\n";
    const LoginController::Pages codePage =
        sms ? LoginController::Pages::MFA_SMS : LoginController::Pages::MFA_APP;
    if (!Support::DemoApp::Tap(frame, [&] { return choice->Click(); }))
        return "the choice did not take the tap";
    // The code is asked for only once its page is open, because an SMS code does not exist before
    // the choice has been made.
    if (!Support::DemoApp::FramesUntil(frame, [&] { return subPageIs(codePage); }))
        return sms ? "the SMS code could not be sent" : "the authenticator code page did not open";
    const std::optional<std::string> code = FromEnvironmentOrAsk(
        "TAVRISK_CODE", sms ? "Code sent by SMS: " : "Code from the authenticator: ", true);
    if (!code || code->empty())
        return std::string("no code given (set TAVRISK_CODE, or run on a terminal to be asked)");
    if (!Support::DemoApp::Tap(frame, [&] { return input->Type(*code); }))
        return "the code field did not take the code";
    // Ends the edit and runs a frame before the field is read back. Both tests below are needed:
    // if the field cut an 8-character code to 6, the length alone would pass, but the comparison
    // with the typed code would not.
    input->EndEdit();
    frame();
    // The page sends only a whole code and sends nothing otherwise.
    if (input->text() != *code || input->textLength() != 6)
        return std::string("the code must be 6 characters");
    if (!Support::DemoApp::Tap(frame, [&] { return submit->Click(); }))
        return "the submit button did not take the tap";
    out << "Second factor: code sent\n";
    return std::nullopt;
}

// One step of the road failed: says which, and gives the exit code.
int Failed(std::ostream& err, const std::string& step) {
    err << "tavrisk demo: " << step << "\n";
    return 1;
}

}  // namespace

int RunDemo(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::variant<DemoRequest, int> parsed = Parse(argc, argv, out, err);
    // An int means the run is already decided: 0 after the help text, 2 after a refused argument.
    if (const int* code = std::get_if<int>(&parsed))
        return *code;
    const DemoRequest& request = std::get<DemoRequest>(parsed);

    std::string email;
    std::string password;
    // Asked for before any graphics or scene is set up, so a run without credentials ends early.
    // Only a missing answer stops it here; an empty one is passed on to the sign-in form. For the
    // demo store both strings are filled in further down.
    if (request.service) {
        const std::optional<std::string> e = FromEnvironmentOrAsk("TAVRISK_EMAIL", "E-mail: ", false);
        const std::optional<std::string> p = FromEnvironmentOrAsk("TAVRISK_PASSWORD", "Password: ", true);
        if (!e || !p)
            return Failed(err, "no e-mail or password given");
        email = *e;
        password = *p;
    }

    Engine::Dispatcher::BindMainThread();
    if (!Engine::GraphicsContext::Available()) {
        err << "tavrisk demo: no graphics context: " << Engine::GraphicsContext::FailureReason() << "\n";
        return 1;
    }
    // Declared before the app and the scene and therefore destroyed after them, so a temporary
    // folder is still there while they shut down.
    DataFolder data(request.dataDir);
    VolumeShaders::Register();
    Engine::Graphics::SetScreenSize(kScreenWidth, kScreenHeight);
    Engine::Canvas::SetScreenSize(Engine::Vector2(kScreenWidth, kScreenHeight));

    Support::DemoApp::Options options;
    options.serviceUrl = request.service;
    Support::DemoApp app(options);
    // A demo store brings its own account, which replaces the empty strings. The else branch reads
    // request.service without a test, relying on the app having no demo store only when a URL was
    // given.
    if (Support::DemoService* service = app.service()) {
        email = service->Email();
        password = service->Password();
        out << "Service: the demo scan store at " << service->BaseUrl() << "\n";
    } else {
        out << "Service: " << *request.service << "\n";
    }

    Engine::Scene scene;
    app.Build(scene);
    scene.Begin();
    const Support::DemoApp::Frame frame = [&scene] { scene.RunFrame(); };
    // Does nothing without --screenshots. A picture that could not be written is just not
    // announced; the run goes on.
    const auto screenshot = [&](const char* name) {
        if (!request.screenshots)
            return;
        const fs::path file = *request.screenshots / name;
        if (app.WriteScreen(file))
            out << "Picture of the page: " << file.string() << "\n";
    };
    Engine::Handle<MainPageController> pages = app.main().mainPages;
    // Tests the handle first, so it is false, not an error, when there is no page controller.
    const auto pageIs = [&](MainPageController::MainPage page) { return pages && pages->GetPage() == page; };

    // ---- Sign-in ----
    frame();
    out << "Signing in on the sign-in screen\n";
    if (!app.FillSignIn(frame, email, password))
        return Failed(err, "the sign-in form did not take the e-mail and password");
    screenshot("signin.png");
    if (!app.PressSignIn(frame))
        return Failed(err, "the sign-in button did not take the tap");
    // The library with its scans, or a window that says why not (a refused sign-in, no connection).
    const auto shownWindow = [&]() -> std::optional<std::string> {
        Engine::Handle<PopupMessage> popups = app.main().popups;
        // A loading popup counts as no window: it means the app is still busy, so the wait must go
        // on. Otherwise the first message that has a body text is the answer.
        if (!popups || !popups->sceneObject().GetComponentsInChildren<LoadingPopupScreen>().empty())
            return std::nullopt;
        for (const Engine::Handle<PopupMessageWindow>& window : popups->uniqueMessages())
            if (window && window->bodyText)
                return window->bodyText->text();
        return std::nullopt;
    };
    // Being on the library page is not enough, as its rows may come later. A message window also
    // ends the wait, so a refused sign-in is reported with its own text and not as a timeout.
    const auto libraryOrWindow = [&] {
        return (pageIs(MainPageController::MainPage::SCAN_LIBRARY) && !app.Rows().empty()) ||
               shownWindow().has_value();
    };
    const auto subPageIs = [&](LoginController::Pages page) {
        return app.main().loginPages && app.main().loginPages->GetPageIndex() == static_cast<int>(page);
    };
    // The sign-in can lead to three places: the library with rows, a message window, or the
    // second-factor page. Without the last one in the condition, an account with a second factor
    // would wait here in vain.
    if (!Support::DemoApp::FramesUntil(
            frame, [&] { return libraryOrWindow() || subPageIs(LoginController::Pages::MFA_REQUEST); }))
        return Failed(err, "the library did not open with scans");
    // The library or a window takes precedence; the second factor is answered only if neither is
    // there. After the code is sent, the same wait for library or window starts again.
    if (!libraryOrWindow() && subPageIs(LoginController::Pages::MFA_REQUEST)) {
        if (const std::optional<std::string> stop = PassSecondFactor(app, frame, subPageIs, out))
            return Failed(err, "the sign-in stops at the second factor: " + *stop);
        if (!Support::DemoApp::FramesUntil(frame, libraryOrWindow))
            return Failed(err, "the library did not open with scans after the second factor");
    }
    if (const std::optional<std::string> window = shownWindow();
        window && !pageIs(MainPageController::MainPage::SCAN_LIBRARY))
        return Failed(err, "the library did not open: \"" + *window + "\"");
    out << "Library: " << app.Rows().size() << " scans, newest first\n";
    for (const Engine::Handle<ScanItem>& row : app.Rows())
        out << "  " << row->fileNameDisplay->text() << " - " << row->statusDisplay->text() << "\n";

    // ---- Download ----
    Engine::Handle<ScanItem> row = app.Rows().front();
    // The row's id names the scan's folder and, inside it, the package too, which is why the check
    // after unpacking looks for folder / id.
    const fs::path folder = Settings::GlobalSettings::DownloadStorageLocation() / row->id();
    // Starts as true when no pictures are wanted, which switches off both places that would take
    // the library picture.
    bool pictured = !request.screenshots;
    std::string lastLabel;
    row->progressBar->onTextChanged.AddListener([&](const std::string& label) {
        // Empty and repeated labels are dropped, so the output gets one line per change and not
        // one per notification.
        if (label.empty() || label == lastLabel)
            return;
        lastLabel = label;
        out << "  Download: " << label << "\n";
        // Takes the picture once, at the first new label with the bar at 0.3 or more: a label at
        // 0.28 is passed over, the next at 0.31 triggers it.
        if (!pictured && row->progressBar->value() >= 0.3f) {
            pictured = true;
            screenshot("library.png");
        }
    });
    out << "Downloading " << row->fileNameDisplay->text() << "\n";
    // A scan already in the data folder, as can happen with --data-dir, skips the download. The
    // tap must be skipped too, since tapping a downloaded row opens it, as the next section does.
    if (row->status() != ScanItem::FileStatus::DOWNLOADED) {
        if (!Support::DemoApp::Tap(
                frame, [&] { return row->sceneObject().GetComponent<Engine::Button>()->Click(); }))
            return Failed(err, "the first scan's row did not take the tap");
        // Waits only for no item to be downloading, which says nothing about success; the row's
        // status is checked for that afterwards. Ten minutes leave room for a large scan.
        if (!Support::DemoApp::FramesUntil(
                frame, [&] { return !ScanItem::DownloadingItem(); }, std::chrono::minutes(10)))
            return Failed(err, "the download did not end");
    }
    if (!pictured) {
        // A download too quick to picture on the way: the library as it ended.
        pictured = true;
        screenshot("library.png");
    }
    if (row->status() != ScanItem::FileStatus::DOWNLOADED)
        return Failed(err, "the download failed; the row reads \"" + row->statusDisplay->text() + "\"");
    // Passed to the file system calls so that a failed lookup does not throw. A folder that cannot
    // be opened gives an empty list; the listing only informs and decides nothing.
    std::error_code error;
    out << "Unpacked: the package is " << (fs::exists(folder / row->id(), error) ? "still there" : "removed")
        << "; the scan's folder holds:\n";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        out << "  " << entry.path().filename().string() << " (" << entry.file_size(error) << " bytes)\n";
    out << "Row: " << row->statusDisplay->text() << "\n";

    // ---- Open ----
    bool loaded = false;
    // Added before the tap so that the event cannot be missed. The flag latches: once a load has
    // succeeded, a later false does not clear it.
    VolumeFileLoader::LoadingComplete().AddListener([&](bool ok) { loaded = loaded || ok; });
    out << "Opening " << row->fileNameDisplay->text() << " in the viewer\n";
    if (!Support::DemoApp::Tap(frame,
                               [&] { return row->sceneObject().GetComponent<Engine::Button>()->Click(); }))
        return Failed(err, "the downloaded row did not take the tap");
    // All three must hold in the same frame: a load reported success, a volume is active, and the
    // viewer page is the current one. A load that reports failure leaves the flag false, so it
    // cannot pass as opened.
    if (!Support::DemoApp::FramesUntil(frame, [&] {
            return loaded && VolumeComponent::active() && pageIs(MainPageController::MainPage::SCAN_VIEW);
        }))
        return Failed(err, "the scan did not open in the viewer");
    // Let the page slide in and its mask fade, then draw once more.
    Support::DemoApp::FramesUntil(
        frame, [] { return false; }, std::chrono::milliseconds(700));
    out << "Viewer: the scan is shown\n";
    screenshot("viewer.png");
    // An empty list is how WriteViews tells of failure here; otherwise it holds the paths that are
    // printed below.
    const std::vector<fs::path> written = app.WriteViews(request.out);
    if (written.empty())
        return Failed(err, "could not write the pictures into " + request.out.string());
    for (const fs::path& file : written)
        out << file.string() << "\n";
    return 0;
}

}  // namespace Tavrisk::Cli
