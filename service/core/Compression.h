// Api::Compression: turns a downloaded scan package (an AES-encrypted ZIP archive) into the scan's files.
//
// The package must be a regular file: it is opened without blocking and anything else (a folder, a FIFO, a
// device) is refused before a byte is read, and no more than the file's size is ever read. It is never
// decrypted whole: the archive is read through Api::CbcFileReader, which decrypts the blocks each read needs
// (memory stays flat whatever the package's size), and its file entries are written, in the archive's
// order, under the target folder; folder entries are skipped and folders are made as files need them. Two
// entries of one name are both written, so the later replaces the earlier. Archives as other tools write
// them are read: bytes after the end record, data descriptors (with or without sizes in the local header);
// each local header must agree with the central directory (an archive two readers would read two ways is
// damaged).
//
// Size: before the first byte is written, the sum of the sizes the entries declare is checked against
// Settings::PackageSettings::MaxUnpackedBytes and against the free space of the target's file system less
// PackageSettings::FreeSpaceMargin (ArchiveTooLarge). An entry that yields more, or fewer, bytes than it
// declares, or whose CRC-32 does not match its data (an empty entry's too), is damaged: its reading stops one
// byte past the declared size. Each file is written in pieces of 4 MiB, by a thread of the unpacking's own
// while the next piece is inflated, into a temporary file beside its final name and then renamed over it,
// so an existing file (or link) of that name is replaced and a damaged entry or a failed write leaves nothing
// half-written behind. Files written before a failure stay.
//
// Safety: an entry whose name is absolute, carries a drive or root name or a NUL, is too long, or whose ".."
// components climb above the folder once the name is normalised, stops the unpacking with ArchiveEntryRefused
// and nothing is written for it. Containment is judged by path components; the folders on the way are opened
// one by one without following links, so a link already in the folder never leads a write out of it.
// Backslashes count as separators. Entries are written as regular files only.
//
// Runs on a worker (one unpacking per folder at a time); it cannot be cancelled once started.
//
// Failures: those of Api::CbcFileReader (std::invalid_argument for key or IV; DecryptionError for a wrong
// key, a package that is not whole blocks, or one cut before or while it is read); ArchiveError when the
// plaintext is not a ZIP archive, its records do not hold together or an entry is damaged; ArchiveTooLarge
// (an ArchiveError) when the declared sizes do not fit; ArchiveEntryRefused (an ArchiveError) for a refused
// entry; std::filesystem::filesystem_error when the package is missing, is not a regular file or cannot be
// opened or read, or a folder or file cannot be made or written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>

namespace Tavrisk::Api {

// The archive is not a ZIP archive, or one of its entries is damaged.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An entry was refused because its name could lead outside the target folder (or cannot be a file name
// there).
class ArchiveEntryRefused : public ArchiveError {
public:
    using ArchiveError::ArchiveError;
};

// The entries declare more than the largest unpacked package allowed, or more than the target's file system
// has free; refused before anything is written.
class ArchiveTooLarge : public ArchiveError {
public:
    using ArchiveError::ArchiveError;
};

class Compression {
public:
    // Decrypts the package `inputFile` with the Base64 key and IV and unpacks it into `targetDir` (made when
    // missing). Returns only when every file entry has been written.
    static void DecryptDecompressFolder(const std::filesystem::path& inputFile, std::string_view encodedKey,
                                        std::string_view encodedIV, const std::filesystem::path& targetDir);

    // Unpacks the decrypted archive `zip` into `targetDir` (made when missing), as DecryptDecompressFolder
    // does after decrypting.
    static void Unpack(std::span<const std::uint8_t> zip, const std::filesystem::path& targetDir);
};

}  // namespace Tavrisk::Api
