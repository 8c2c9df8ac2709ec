// HostileArchives: ZIP archives that a safe unpacker must refuse, for tests.
//
// Each archive first holds a harmless file ("first.vxl", so an unpacker that does not stop at the hostile
// entry shows it by writing it), then the hostile entry whose name would reach outside the target folder, or
// which cannot be read. Names are as stored in the archive. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrisk::Support {

class HostileArchives {
public:
    struct Archive {
        std::string label;                // what is hostile about it
        std::string hostileName;          // the hostile entry's name (a NUL shown as "\0")
        std::vector<std::uint8_t> bytes;  // the ZIP archive (not encrypted)
    };

    // The file every hostile archive's hostile entry would write (relative to the target's parent folder for
    // the climbing names).
    static constexpr const char* EvilContent = "evil";

    static Archive ParentFolder();       // "../evil"
    static Archive Absolute();           // "/abs/evil" (may name a real place when unpacked as root)
    static Archive ClimbsAfterFolder();  // "a/../../evil"
    static Archive DriveName();          // "C:/evil"
    static Archive NulInName();          // "evil\0.vxl"
    static Archive VeryLongName();       // a name longer than any path the system allows
    static Archive DamagedEntry();       // an entry whose stored data fails its checksum

    static std::vector<Archive> All();
};

}  // namespace Tavrisk::Support
