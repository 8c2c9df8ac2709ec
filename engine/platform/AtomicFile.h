// AtomicFile: writes a small file so that a reader (or the next run after a crash) sees either the old
// content or the new, never a part; the file is owner-only (0600). Any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace Engine::AtomicFile {

// Writes `content` to a temporary file beside `file`, syncs it and renames it into place. Throws
// std::filesystem::filesystem_error (with `what` as its message) when any step fails; the temporary is
// removed.
void Write(const std::filesystem::path& file, std::string_view content, const char* what);

}  // namespace Engine::AtomicFile
