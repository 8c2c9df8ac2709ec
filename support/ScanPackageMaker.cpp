/*
 * Turns plain bytes into an encrypted archive, wholly in memory. Zip has libzip write into a
 * memory source and reads the result back, Seal encrypts bytes under a fresh key and IV, and
 * Phantom chains the two for a generated scan. WriteFile stores the encrypted bytes alone, so the
 * caller has to keep the key and IV from the Package or the file cannot be opened again. Failures
 * are thrown as exceptions, and the two owning pointer types release libzip's objects on the way
 * out.
 */
#include "support/ScanPackageMaker.h"

#include <openssl/rand.h>
#include <zip.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "service/core/ApiEncryption.h"

namespace Tavrisk::Support {

namespace {

// A libzip source is reference counted: this drops one reference, not necessarily the source
// itself.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

// Discarding frees the archive without writing it, which is what an exception halfway through Zip
// needs.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

// The message is composed before the stack unwinds, so `error` may belong to an archive that the
// unwinding then discards.
[[noreturn]] void Fail(const std::string& what, zip_error_t* error) {
    throw std::runtime_error("ScanPackageMaker: " + what + ": " + zip_error_strerror(error));
}

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // RAND_bytes reports success only with 1. Going on after a failure could leave the vector's
    // initial zeros as the key.
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        throw std::runtime_error("ScanPackageMaker: no random bytes.");
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> ScanPackageMaker::Zip(const std::vector<ZipEntry>& entries, int level) {
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into a memory source that outlives the archive, then read back.
    Source memory(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!memory) {
        Fail("no memory source", &error);
    }
    // The archive takes over one reference and drops it when closed. This second one keeps the
    // memory alive for reading back.
    zip_source_keep(memory.get());
    Archive archive(zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(memory.get());  // the reference taken for the archive
        Fail("cannot start an archive", &error);
    }
    for (const ZipEntry& entry : entries) {
        if (!entry.name.empty() && entry.name.back() == '/') {
            if (zip_dir_add(archive.get(), entry.name.c_str(), ZIP_FL_ENC_RAW) < 0) {
                Fail("cannot add folder " + entry.name, zip_get_error(archive.get()));
            }
            continue;
        }
        // The entry's data stays owned by the caller until the archive is closed below.
        zip_source_t* data = zip_source_buffer(archive.get(), entry.data.data(), entry.data.size(), 0);
        if (data == nullptr) {
            Fail("no entry source", zip_get_error(archive.get()));
        }
        // With the overwrite flag a repeated file name replaces the earlier entry instead of
        // failing.
        const zip_int64_t index =
            zip_file_add(archive.get(), entry.name.c_str(), data, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive owns the source only once the add has succeeded; until then it must be
            // freed here.
            zip_source_free(data);
            Fail("cannot add " + entry.name, zip_get_error(archive.get()));
        }
        const zip_int32_t method = entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), method,
                                     static_cast<zip_uint32_t>(entry.stored ? 0 : level)) < 0) {
            Fail("cannot set compression", zip_get_error(archive.get()));
        }
    }
    // Closing is what compresses and writes the entries, so `entries` must stay unchanged up to
    // here. A failed close leaves the archive open, still owned by `archive`, which discards it.
    if (zip_close(archive.get()) < 0) {
        Fail("cannot write the archive", zip_get_error(archive.get()));
    }
    archive.release();  // closed

    zip_stat_t stat;
    if (zip_source_stat(memory.get(), &stat) < 0 || zip_source_open(memory.get()) < 0) {
        Fail("cannot read the archive back", zip_source_error(memory.get()));
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    // One read has to deliver the whole archive; a short count is treated as a failure.
    const zip_int64_t got = zip_source_read(memory.get(), bytes.data(), bytes.size());
    zip_source_close(memory.get());
    if (got < 0 || static_cast<std::size_t>(got) != bytes.size()) {
        Fail("cannot read the archive back", zip_source_error(memory.get()));
    }
    return bytes;
}

// The IV is one AES block, 16 bytes, whatever the key size. In Base64 a 32-byte key takes 44
// characters and the IV 24.
ScanPackageMaker::Package ScanPackageMaker::Seal(std::span<const std::uint8_t> plain, std::size_t keyBytes) {
    const std::vector<std::uint8_t> key = RandomBytes(keyBytes);
    const std::vector<std::uint8_t> iv = RandomBytes(16);
    Package package;
    package.bytes = Api::Encryption::Encrypt(plain, key, iv);
    package.key = Api::Encryption::ToBase64(key);
    package.iv = Api::Encryption::ToBase64(iv);
    return package;
}

ScanPackageMaker::Package ScanPackageMaker::Phantom(const PhantomScan::Options& options,
                                                    const std::string& entryName, int level) {
    std::vector<std::uint8_t> zip;
    {
        // The inner scope frees the uncompressed scan before Seal allocates the encrypted copy.
        std::vector<ZipEntry> entries(1);
        entries[0].name = entryName;
        entries[0].data = PhantomScan::Bytes(options);
        zip = Zip(entries, level);
    }
    return Seal(zip);
}

void ScanPackageMaker::WriteFile(const std::filesystem::path& file, const Package& package) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(package.bytes.data()),
              static_cast<std::streamsize>(package.bytes.size()));
    out.close();
    // Stream errors stick, so this one test after closing covers opening, writing and the final
    // flush.
    if (!out) {
        throw std::filesystem::filesystem_error(
            "ScanPackageMaker: cannot write the package", file,
            std::error_code(errno ? errno : EIO, std::generic_category()));
    }
}

}  // namespace Tavrisk::Support
