// HostileArchives: ZIP archives that a safe unpacker must refuse, for tests.
//
// Each archive first holds a harmless file ("first.vxl", so an unpacker that does not stop at the hostile
// entry shows it by writing it), then the hostile entry: one whose name would reach outside the target
// folder, which cannot be read, which yields more than it declares, or which declares more than any device
// holds; or the archive's own records are made to disagree. Names are as stored in the archive. Stateless;
// any thread.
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
        // Whether a safe unpacker writes "first.vxl" before it stops (false: it refuses the archive before
        // writing anything).
        bool firstWritten = true;
    };

    // The file every hostile archive's hostile entry would write (relative to the target's parent folder for
    // the climbing names).
    static constexpr const char* EvilContent = "evil";

    static Archive ParentFolder();            // "../evil"
    static Archive Absolute();                // "/abs/evil" (may name a real place when unpacked as root)
    static Archive ClimbsAfterFolder();       // "a/../../evil"
    static Archive DriveName();               // "C:/evil"
    static Archive NulInName();               // "evil\0.vxl"
    static Archive VeryLongName();            // a name longer than any path the system allows
    static Archive DamagedEntry();            // an entry whose stored data fails its checksum
    static Archive YieldsMoreThanDeclared();  // a stored entry of 64 bytes that declares 16
    static Archive BombDeclaredSmall();       // 8 MiB of zeros deflated to a few KiB, declaring 1,024 bytes
    static Archive BombDeclaredLarge();       // 20 small entries declaring nearly 4 GiB each (80 GiB in all)
    static Archive FakeEndRecordInComment();  // a comment that hides a zip64 locator pointing near 2^64 and a
                                              // second end record after it

    // Replaces every stored copy of the name `from` (the local header's and the central directory's) with
    // `to`, of the same length: how names that libzip will not write (a NUL, a duplicate) are made.
    static void PatchName(std::vector<std::uint8_t>& bytes, const std::string& from, const std::string& to);

    // The sizes an entry declares (in its local header and the central directory) set to `size`.
    static void PatchDeclaredSize(std::vector<std::uint8_t>& bytes, const std::string& name,
                                  std::uint32_t size);

    static std::vector<Archive> All();
};

}  // namespace Tavrisk::Support
