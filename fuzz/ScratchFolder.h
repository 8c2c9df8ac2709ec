// ScratchFolder: where a fuzz target puts each input it hands to code that reads files. A private folder
// (mode 0700, a fresh name) under the system's temporary folder, removed with everything in it when the
// target ends; an input is written to a file in it, replacing the last one. Main thread only.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace Tavrisk::Fuzz {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrisk-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();  // nothing can be fuzzed without it
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` as the file `name` in the folder and returns its path.
    std::filesystem::path Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            std::abort();  // a full disk, not a finding in the code under test
        return file;
    }

private:
    std::filesystem::path path_;
};

}  // namespace Tavrisk::Fuzz
