// LibraryFixture: the service stand-in with a signed-in user (AccessFixture), a data folder of the test's
// own, and the scan store's routes for scans, packages and thumbnails, for the tests of the scan rows and the
// library. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/LibraryTemplates.h"
#include "app/ScanItem.h"
#include "engine/core/Prefab.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/ui/RectTransform.h"
#include "foundation/GlobalSettings.h"
#include "foundation/PopupMessage.h"
#include "service/records/CadroScan.h"
#include "service/records/JsonBinding.h"
#include "support/ScanPackageMaker.h"
#include "tests/service/AccessFixture.h"
#include "tests/support/TempFolder.h"

namespace Tavrisk::Testing {

class LibraryFixture : public AccessFixture {
protected:
    void SetUp() override {
        AccessFixture::SetUp();
        data_.UseAsDataFolder();
        SignIn("tok", "rt");
    }

    static std::filesystem::path Downloads() { return Settings::GlobalSettings::DownloadStorageLocation(); }
    static std::filesystem::path Thumbnails() {
        return Settings::GlobalSettings::ThumbnailDownloadStorageLocation();
    }

    // A scan record as the service lists it.
    static CadroScan Scan(const std::string& id, const std::string& status = "UPLOADED",
                          const std::string& createdAt = "2024-04-01T10:00:00Z",
                          const std::string& meta = "vxl") {
        CadroScan scan;
        scan.Id = id;
        scan.FileName = id + ".vxl";
        scan.Status = status;
        scan.FileMeta = meta;
        scan.Size = 2048;
        scan.CreatedAt = DateTimeOffset::ParseIso8601(createdAt);
        return scan;
    }

    // A row made from the library's template and initialised with `scan`.
    Engine::Handle<ScanItem> MakeRow(const CadroScan& scan) {
        if (!rows_)
            rows_ = scene().CreateObject<Engine::RectTransform>("Rows");
        Engine::Handle<Engine::SceneObject> object =
            Engine::Instantiate(&LibraryTemplates::BuildScanRow, rows_);
        Engine::Handle<ScanItem> row = object->GetComponent<ScanItem>();
        row->Initialise(scan);
        return row;
    }

    // Serves a phantom package for `id` (download address, then the encrypted bytes); the package answer
    // may be given a fault or a slow body.
    Support::ScanPackageMaker::Package ServePackage(const std::string& id,
                                                    Support::Answer packageAnswer = {}) {
        Support::PhantomScan::Options options;
        Support::ScanPackageMaker::Package package = Support::ScanPackageMaker::Phantom(options, "scan.vxl");
        server_.OnTarget("GET", "/api/Cadro/V2?scanId=" + id,
                         Support::Answer::Json(200, R"({"Url":")" + server_.BaseUrl() + "/packages/" + id +
                                                        R"(","DecryptionKey":{"Iv":")" + package.iv +
                                                        R"(","Key":")" + package.key + R"("}})"));
        packageAnswer.body.assign(package.bytes.begin(), package.bytes.end());
        if (packageAnswer.headers.empty())
            packageAnswer.headers.push_back({"Content-Type", "application/octet-stream"});
        server_.On("GET", "/packages/" + id, packageAnswer);
        return package;
    }

    // A 2 x 2 PNG.
    static std::string PngBytes() {
        Engine::ImageData image{2, 2, 4, std::vector<std::uint8_t>(16, 200)};
        const std::vector<std::uint8_t> png = Engine::ImageCodec::EncodePng(image);
        return std::string(png.begin(), png.end());
    }

    // Writes `bytes` bytes into `Downloads/<id>/<name>`.
    static void PutFile(const std::string& id, const std::string& name, std::size_t bytes) {
        const std::filesystem::path file = Downloads() / id / name;
        std::filesystem::create_directories(file.parent_path());
        WriteAll(file, std::string(bytes, 'x'));
    }

    // The open windows whose body is `body` (message and question windows).
    std::vector<Engine::Handle<PopupMessageWindow>> WindowsWith(const std::string& body) {
        std::vector<Engine::Handle<PopupMessageWindow>> found;
        for (const auto& window : popups_->sceneObject().GetComponentsInChildren<PopupMessageWindow>()) {
            if (window->bodyText && window->bodyText->text() == body)
                found.push_back(window);
        }
        return found;
    }
    // Presses "Yes" on the one open question with `body`.
    void Accept(const std::string& body) {
        auto windows = WindowsWith(body);
        ASSERT_EQ(windows.size(), 1u) << body;
        windows[0]->acceptButton->Press();
    }
    std::size_t LoadingWindows() {
        return popups_->sceneObject().GetComponentsInChildren<LoadingPopupScreen>().size();
    }

    static std::string StatusLine(const Engine::Handle<ScanItem>& row) { return row->statusDisplay->text(); }

    TempFolder data_;
    Engine::Handle<Engine::SceneObject> rows_;
};

}  // namespace Tavrisk::Testing
