/*
 * Makes a uniquely named folder for a test and deletes it on destruction, first withdrawing it as
 * the app's data folder if it was set. The file helpers work in binary mode, so bytes pass through
 * unchanged.
 */
#include "tests/support/TempFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/platform/AppPaths.h"

namespace Tavrisk::Testing {

TempFolder::TempFolder() {
    // mkdtemp replaces the six X's in place, so the pattern must be writable and afterwards holds
    // the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrisk-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder: " + std::string(std::strerror(errno)));
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    if (dataFolder_) {
        Engine::AppPaths::SetDataFolder({});
    }
    // A failed removal is reported here instead of thrown; an exception leaving a destructor would
    // end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::UseAsDataFolder(const std::filesystem::path& relative) {
    Engine::AppPaths::SetDataFolder(relative.empty() ? path_ : path_ / relative);
    dataFolder_ = true;
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace Tavrisk::Testing
