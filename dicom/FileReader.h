// FileReader: an open regular file read at given offsets, for the DICOM and image-stack readers.
//
// `Open` keeps the system's error number when it fails, so that callers can tell a file that is not there
// from one that cannot be read. Reads never go past what is asked and report an early end as a failure.
// Owns its descriptor; one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Tavrisk {

class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // 0 when opened, else the system's error number (ENOENT, EACCES, EISDIR for a folder, ...).
    int Open(const std::filesystem::path& path);
    void Close();
    bool isOpen() const { return fd_ >= 0; }
    // The file's length when it was opened.
    std::uint64_t size() const { return size_; }

    // Reads exactly `length` bytes at `offset` into `out`; false (with `error()` set, 0 for an early end)
    // when they cannot all be read.
    bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::uint64_t length);
    int error() const { return error_; }

    // The whole of a file of at most `limit` bytes; false when it cannot be opened or read, or is larger.
    static bool ReadAll(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                        std::uint64_t limit = 1ull << 31);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    int error_ = 0;
};

}  // namespace Tavrisk
