#include "support/HostileArchives.h"

#include "support/ScanPackageMaker.h"

#include <algorithm>
#include <stdexcept>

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

// Replaces every stored copy of `from` (the local header's and the central directory's) with `to`, which has
// the same length.
void Patch(std::vector<std::uint8_t>& bytes, const std::string& from, const std::string& to) {
    int found = 0;
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end(); ++found) {
        std::copy(to.begin(), to.end(), at);
    }
    if (found != 2) {
        throw std::logic_error("HostileArchives: the name to patch was not found twice.");
    }
}

}  // namespace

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
    Patch(archive.bytes, "evil#.vxl", std::string("evil\0.vxl", 9));
    archive.hostileName = "evil\\0.vxl";
    return archive;
}

HostileArchives::Archive HostileArchives::VeryLongName() {
    // Twenty components of 250 characters: each is a valid file name, the whole is longer than PATH_MAX.
    std::string name;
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

std::vector<HostileArchives::Archive> HostileArchives::All() {
    return {ParentFolder(), Absolute(),     ClimbsAfterFolder(), DriveName(),
            NulInName(),    VeryLongName(), DamagedEntry()};
}

}  // namespace Tavrisk::Support
