/*
 * Builds ZIP archives in memory for exercising an unpacker. Each maker fills a list of entries
 * with an ordinary one first, has `ScanPackageMaker::Zip` turn it into bytes, and returns these
 * with a label and the name of the entry under test. What the ZIP writer would not produce itself
 * is patched into the finished bytes afterwards: a name, a declared size, a data byte or the end
 * record. Those patches check that they found their target and throw `std::logic_error` otherwise,
 * so a change in the writer's output cannot quietly yield an ordinary archive.
 */
#include "support/HostileArchives.h"

#include <algorithm>
#include <stdexcept>

#include "support/ScanPackageMaker.h"

namespace Tavrisk::Support {

namespace {

std::vector<std::uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

HostileArchives::Archive WithName(std::string label, const std::string& name) {
    std::vector<ScanPackageMaker::ZipEntry> entries(2);
    entries[0].name = "first.vxl";
    entries[0].data = Text("harmless");
    entries[1].name = name;
    entries[1].data = Text(HostileArchives::EvilContent);
    return {std::move(label), name, ScanPackageMaker::Zip(entries)};
}

}  // namespace

void HostileArchives::PatchName(std::vector<std::uint8_t>& bytes, const std::string& from,
                                const std::string& to) {
    // An equal length keeps the name-length fields and every later offset in the archive valid, so
    // only the name bytes change.
    if (from.size() != to.size()) {
        throw std::logic_error("HostileArchives: a patched name keeps its length.");
    }
    int found = 0;
    // The search resumes at the position just overwritten, so `to` must differ from `from`.
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end(); ++found) {
        std::copy(to.begin(), to.end(), at);
    }
    // One match is the local header's name, the other the central directory's. A higher count
    // means the text also occurs elsewhere, such as in entry data, so `from` must be distinctive.
    if (found != 2) {
        throw std::logic_error("HostileArchives: the name to patch was not found twice.");
    }
}

HostileArchives::Archive HostileArchives::ParentFolder() {
    return WithName("parent folder", "../evil");
}

HostileArchives::Archive HostileArchives::Absolute() {
    return WithName("absolute name", "/abs/evil");
}

HostileArchives::Archive HostileArchives::ClimbsAfterFolder() {
    return WithName("climbs after a folder", "a/../../evil");
}

HostileArchives::Archive HostileArchives::DriveName() {
    return WithName("drive name", "C:/evil");
}

HostileArchives::Archive HostileArchives::NulInName() {
    // libzip cannot write a NUL into a name, so a placeholder byte is patched afterwards.
    Archive archive = WithName("NUL in name", "evil#.vxl");
    // The explicit length 9 carries the string past its NUL; without it the name would end after
    // "evil" and fail the equal-length check.
    PatchName(archive.bytes, "evil#.vxl", std::string("evil\0.vxl", 9));
    archive.hostileName = "evil\\0.vxl";
    return archive;
}

HostileArchives::Archive HostileArchives::VeryLongName() {
    // Twenty components of 250 characters: each is a valid file name, the whole is longer than PATH_MAX.
    std::string name;
    // The components run from 250 times 'a' to 250 times 't'. With their slashes and the final
    // "evil" that makes 20 * 251 + 4 = 5024 characters.
    for (int i = 0; i < 20; ++i) {
        name += std::string(250, static_cast<char>('a' + i)) + "/";
    }
    name += "evil";
    return WithName("very long name", name);
}

HostileArchives::Archive HostileArchives::DamagedEntry() {
    std::vector<ScanPackageMaker::ZipEntry> entries(2);
    entries[0].name = "first.vxl";
    entries[0].data = Text("harmless");
    entries[1].name = "damaged.vxl";
    entries[1].data = Text("this entry's stored bytes no longer match their checksum");
    // Stored rather than deflated, so that the marker below can be found in the archive as plain
    // text. The checksum was computed over the original text and is left alone, so the changed
    // byte no longer agrees with it.
    entries[1].stored = true;
    Archive archive{"damaged entry", "damaged.vxl", ScanPackageMaker::Zip(entries)};
    // Stored data appears verbatim; change one byte of it.
    const std::string marker = "no longer";
    auto at = std::search(archive.bytes.begin(), archive.bytes.end(), marker.begin(), marker.end());
    if (at == archive.bytes.end()) {
        throw std::logic_error("HostileArchives: the stored data was not found.");
    }
    *at = 'N';
    return archive;
}

namespace {

// The harmless first entry, then `name` holding `data`, declaring `declared` bytes.
HostileArchives::Archive Misdeclared(std::string label, const std::string& name,
                                     std::vector<std::uint8_t> data, bool stored, std::uint32_t declared) {
    std::vector<ScanPackageMaker::ZipEntry> entries(2);
    entries[0].name = "first.vxl";
    entries[0].data = Text("harmless");
    entries[1].name = name;
    entries[1].data = std::move(data);
    entries[1].stored = stored;
    HostileArchives::Archive archive{std::move(label), name, ScanPackageMaker::Zip(entries, 9)};
    // Patched after zipping, because the writer records the true size. Only the uncompressed size
    // changes; the compressed size and the checksum still describe the real data.
    HostileArchives::PatchDeclaredSize(archive.bytes, name, declared);
    return archive;
}

}  // namespace

HostileArchives::Archive HostileArchives::YieldsMoreThanDeclared() {
    return Misdeclared("yields more than declared", "more.vxl", std::vector<std::uint8_t>(64, 'm'), true, 16);
}

HostileArchives::Archive HostileArchives::BombDeclaredSmall() {
    // 8u << 20 is 8,388,608 bytes, 8192 times the 1,024 declared.
    return Misdeclared("bomb declared small", "bomb.vxl", std::vector<std::uint8_t>(8u << 20, 0), false,
                       1024);
}

HostileArchives::Archive HostileArchives::BombDeclaredLarge() {
    std::vector<ScanPackageMaker::ZipEntry> entries(21);
    entries[0].name = "first.vxl";
    entries[0].data = Text("harmless");
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // Adding 100 keeps every number at three digits, "bomb-101.vxl" to "bomb-120.vxl".
        entries[i].name = "bomb-" + std::to_string(100 + i) + ".vxl";
        entries[i].data = std::vector<std::uint8_t>(4096, 0);
    }
    Archive archive{"bomb declared large", "bomb-101.vxl", ScanPackageMaker::Zip(entries, 9)};
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // The 20 entries together declare 20 * 4,294,967,294 bytes, just under 80 GiB, while
        // really holding 81,920.
        PatchDeclaredSize(archive.bytes, entries[i].name, 0xFFFFFFFEu);  // 0xFFFFFFFF would mean zip64
    }
    archive.firstWritten = false;
    return archive;
}

HostileArchives::Archive HostileArchives::FakeEndRecordInComment() {
    Archive archive = WithName("fake end record in the comment", "second.vxl");
    // A zip64 locator whose record offset is 2^64 - 4, then an end record that sends a reader to it.
    std::vector<std::uint8_t> comment = {0x50, 0x4b, 0x06, 0x07, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        comment.push_back(i == 0 ? 0xFC : 0xFF);
    }
    comment.insert(comment.end(), {1, 0, 0, 0});
    // The all-ones counts, size and offset are the ZIP format's sign to consult the zip64 records,
    // whose locator sits directly before the end record. The last two zeros declare an empty
    // comment, so this record ends exactly at the end of the file, where a backward search meets
    // it first.
    comment.insert(comment.end(), {0x50, 0x4b, 0x05, 0x06, 0,    0,    0,    0,    0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0});
    // The true end record is the archive's last 22 bytes, with no comment yet.
    const std::size_t end = archive.bytes.size() - 22;
    if (archive.bytes[end] != 0x50 || archive.bytes[end + 3] != 0x06) {
        throw std::logic_error("HostileArchives: the end record was not found.");
    }
    // The comment is 20 + 22 = 42 bytes, so its length fits the low byte of the 16-bit field; the
    // high byte is already zero. A comment above 255 bytes would need both.
    archive.bytes[end + 20] = static_cast<std::uint8_t>(comment.size());
    archive.bytes.insert(archive.bytes.end(), comment.begin(), comment.end());
    archive.firstWritten = false;
    return archive;
}

void HostileArchives::PatchDeclaredSize(std::vector<std::uint8_t>& bytes, const std::string& name,
                                        std::uint32_t size) {
    // Local headers carry the uncompressed size at 22, the name's length at 26 and the name at 30; central
    // entries at 24, 28 and 46.
    const struct {
        std::uint32_t signature;
        std::size_t sizeAt, nameLengthAt, nameAt;
    } records[] = {{0x04034b50, 22, 26, 30}, {0x02014b50, 24, 28, 46}};
    int patched = 0;
    for (const auto& record : records) {
        // Tries every offset instead of following the archive's records. The bound keeps the whole
        // name inside the buffer, and with it the fixed fields, which all lie before the name.
        for (std::size_t at = 0; at + record.nameAt + name.size() <= bytes.size(); ++at) {
            // The top byte is widened to unsigned before its shift, since a value of 0x80 or more
            // moved up by 24 bits would not fit an int.
            const std::uint32_t signature = static_cast<std::uint32_t>(bytes[at]) | bytes[at + 1] << 8 |
                                            bytes[at + 2] << 16 |
                                            static_cast<std::uint32_t>(bytes[at + 3]) << 24;
            const std::size_t nameLength =
                bytes[at + record.nameLengthAt] | bytes[at + record.nameLengthAt + 1] << 8;
            // Comparing the length as well keeps a name from matching an entry that merely begins
            // with it.
            if (signature != record.signature || nameLength != name.size() ||
                !std::equal(name.begin(), name.end(),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + record.nameAt))) {
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                // Little endian, lowest byte first: 1024 is written as 00 04 00 00.
                bytes[at + record.sizeAt + static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(size >> (8 * i));
            }
            ++patched;
        }
    }
    if (patched != 2) {
        throw std::logic_error("HostileArchives: the entry " + name + " was not found twice.");
    }
}

std::vector<HostileArchives::Archive> HostileArchives::All() {
    // Every archive is built anew on each call, and a failed check in one maker throws out of the
    // whole list. A new maker has to be added here by hand to be included.
    return {ParentFolder(),      Absolute(),          ClimbsAfterFolder(),     DriveName(),
            NulInName(),         VeryLongName(),      DamagedEntry(),          YieldsMoreThanDeclared(),
            BombDeclaredSmall(), BombDeclaredLarge(), FakeEndRecordInComment()};
}

}  // namespace Tavrisk::Support
