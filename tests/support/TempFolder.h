// TempFolder: a fresh folder of its own for a test that touches files, made under the system's temporary
// folder and removed with everything in it when the TempFolder goes. It may also stand in as the app's data
// folder for its life. Also the two small file readers and writers those tests share. Main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace Tavrisk::Testing {

class TempFolder {
public:
    // Throws std::runtime_error when no folder can be made, which fails the test that asked for it.
    TempFolder();
    // Removes the folder; restores the default data folder if this one stood in for it.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    // Makes path() / relative (path() itself when relative is empty) the app's data folder until destruction.
    void UseAsDataFolder(const std::filesystem::path& relative = {});

private:
    std::filesystem::path path_;
    bool dataFolder_ = false;
};

// The whole content of `file`; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& file);

// Replaces the content of `file` with `text`.
void WriteAll(const std::filesystem::path& file, const std::string& text);

}  // namespace Tavrisk::Testing
