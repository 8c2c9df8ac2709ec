// The reader against files no one here wrote: pydicom's test files, with DCMTK's dcmdump as the oracle.
// Both are found at run time; the test is skipped where they are missing.
//
// Every well-formed Part 10 file in implicit or explicit VR little endian (and every raw implicit data set)
// is read, and its top-level elements of the VRs the reader turns into text agree with dcmdump: texts as
// texts (padding aside), numbers as numbers. Sequences, items, the elements the reader skips (unknown or
// private tags, zero lengths, SQ and UN) and elements that also occur inside a sequence (the first occurrence
// wins) are left out. Big-endian and compressed files fail to be described; damaged files fail to load,
// cleanly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dicom/DCM2Volume.h"
#include "tests/dicom/DicomLoadFixture.h"
#include "viewer/data/DICOM.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::DICOM;

std::optional<fs::path> FindCorpus() {
    for (const char* root : {"/usr/lib/python3/dist-packages", "/usr/local/lib/python3/dist-packages"}) {
        const fs::path folder = fs::path(root) / "pydicom" / "data" / "test_files";
        std::error_code error;
        if (fs::is_directory(folder, error))
            return folder;
    }
    return std::nullopt;
}

std::optional<fs::path> FindDcmdump() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / "dcmdump";
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

struct Dump {
    int exitCode = -1;
    std::string dataSetSyntax;  // "Little Endian Implicit", ...
    struct Element {
        std::uint16_t group, element;
        std::string vr, value;
        unsigned length;
    };
    std::vector<Element> topLevel;
    std::set<std::uint32_t> nested;  // keys of elements inside sequences
};

// The whole file, with values of more than 4 KiB not loaded (the pixel data); elements from the pixel data on
// are left out, since the reader stops there.
Dump RunDcmdump(const fs::path& dcmdump, const fs::path& file) {
    Dump dump;
    const std::string command = "'" + dcmdump.string() + "' -q -M +L -Un '" + file.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return dump;
    std::string text;
    std::array<char, 65536> buffer;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        text.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    dump.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // "(gggg,eeee) VR value   #  length, multiplicity Keyword", indented by depth. Read by hand: a regular
    // expression engine recurses per character and runs out of stack on values of megabytes.
    std::istringstream lines(text);
    bool pastPixels = false;
    for (std::string row; std::getline(lines, row) && !pastPixels;) {
        if (row.starts_with("# Used TransferSyntax: "))
            dump.dataSetSyntax = row.substr(23);
        const std::size_t indent = row.find_first_not_of(' ');
        if (indent == std::string::npos || row.size() < indent + 15 || row[indent] != '(' ||
            row[indent + 5] != ',' || row[indent + 10] != ')')
            continue;
        const std::size_t hash = row.rfind(" #");
        if (hash == std::string::npos || hash < indent + 15)
            continue;
        const auto group = static_cast<std::uint16_t>(std::stoul(row.substr(indent + 1, 4), nullptr, 16));
        const auto element = static_cast<std::uint16_t>(std::stoul(row.substr(indent + 6, 4), nullptr, 16));
        if (indent == 0 && group == 0x7FE0 && element == 0x0010) {
            pastPixels = true;
            continue;
        }
        if (indent > 0) {
            dump.nested.insert(static_cast<std::uint32_t>(element) << 16 | group);
            continue;
        }
        std::string value = row.substr(indent + 15, hash - indent - 15);
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        const std::size_t digits = row.find_first_of("0123456789", hash);
        if (digits == std::string::npos)
            continue;
        dump.topLevel.push_back({group, element, row.substr(indent + 12, 2), value,
                                 static_cast<unsigned>(std::stoul(row.substr(digits)))});
    }
    return dump;
}

std::string TrimPadding(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, '\\');)
        parts.push_back(part);
    return parts;
}

bool IsText(const std::string& vr) {
    static const std::set<std::string> kText = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT",
                                                "PN", "SH", "ST", "TM", "UC", "UI", "UR", "UT"};
    return kText.contains(vr);
}

// Why our value differs from dcmdump's, or nothing when they agree.
std::optional<std::string> Disagreement(const std::string& ourVr, const std::string& ours,
                                        const Dump::Element& theirs) {
    const std::string& vr = theirs.vr;
    if (IsText(ourVr)) {
        if (!IsText(vr))
            return std::nullopt;  // the two dictionaries disagree on the VR; not a reading to compare
        std::string value = theirs.value;
        if (value.size() < 2 || value.front() != '[' || value.back() != ']')
            return "not a text: " + value;
        value = value.substr(1, value.size() - 2);
        for (char& c : value)
            if (static_cast<unsigned char>(c) > 127)
                c = '?';
        if (TrimPadding(value) == TrimPadding(ours))
            return std::nullopt;
        return "text '" + ours + "' against '" + value + "'";
    }
    const std::vector<std::string> a = Split(ours), b = Split(theirs.value);
    if (ourVr == "AT") {
        char expected[16];
        std::snprintf(expected, sizeof expected, "(%04x,%04x)", std::stoi(a.at(0)), std::stoi(a.at(1)));
        return b.at(0) == expected ? std::nullopt
                                   : std::optional<std::string>("tag " + ours + " against " + theirs.value);
    }
    if (a.size() != b.size())
        return "count " + std::to_string(a.size()) + " against " + std::to_string(b.size());
    const bool hex = vr == "OB" || vr == "OW" || vr == "OL";
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double x = std::stod(a[i]);
        double y = hex ? static_cast<double>(std::stoull(b[i], nullptr, 16)) : std::stod(b[i]);
        double mine = x;
        // 16- and 32-bit integers compare as bit patterns: one dictionary's US may be the other's SS.
        if (ourVr == "US" || ourVr == "SS" || ourVr == "OW") {
            mine = static_cast<double>(static_cast<std::uint16_t>(static_cast<std::int64_t>(x)));
            y = static_cast<double>(static_cast<std::uint16_t>(static_cast<std::int64_t>(y)));
        } else if (ourVr == "UL" || ourVr == "SL" || ourVr == "OL") {
            mine = static_cast<double>(static_cast<std::uint32_t>(static_cast<std::int64_t>(x)));
            y = static_cast<double>(static_cast<std::uint32_t>(static_cast<std::int64_t>(y)));
        }
        if (std::fabs(mine - y) > 1e-5 * std::max(1.0, std::fabs(y)))
            return "number " + a[i] + " against " + b[i];
    }
    return std::nullopt;
}

class DicomCorpusTest : public Tavrisk::Testing::DicomLoadFixture {};

TEST_F(DicomCorpusTest, PydicomsFilesAgreeWithDcmdump) {
    const std::optional<fs::path> corpus = FindCorpus();
    const std::optional<fs::path> dcmdump = FindDcmdump();
    if (!corpus || !dcmdump)
        GTEST_SKIP() << "pydicom's test files or dcmdump are not installed";

    int compared = 0, elements = 0, refused = 0, damaged = 0;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(*corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".dcm")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 20u);

    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Dump header = RunDcmdump(*dcmdump, file);
        const std::string syntax = header.dataSetSyntax;
        const bool littleEndian = syntax == "Little Endian Implicit" || syntax == "Little Endian Explicit";
        const std::optional<DICOM::ElementMap> map = DICOM::getElementsOfFile(file.string(), false);
        DICOM::DcmInfo info;
        const int described = info.getDcmInfo(file.string(), false);

        if (header.exitCode != 0) {
            // Damaged: whatever the header gives, loading fails cleanly.
            ++damaged;
            const auto outcome = Load(file);
            EXPECT_TRUE(outcome.completed);
            EXPECT_NE(outcome.returned, 1);
            continue;
        }
        const bool readable = map && map->size() > 2 && littleEndian &&
                              (syntax == "Little Endian Implicit" || map->contains("TransferSyntaxUID"));
        if (!littleEndian) {
            // Big endian, deflated, compressed: refused by the description.
            ++refused;
            EXPECT_EQ(described, 0) << syntax;
            continue;
        }
        if (!readable) {
            // A raw data set in explicit VR: not a form the reader reads.
            ++refused;
            EXPECT_EQ(described, 0);
            continue;
        }
        ++compared;
        for (const Dump::Element& element : header.topLevel) {
            const std::uint32_t key = static_cast<std::uint32_t>(element.element) << 16 | element.group;
            const auto row = DICOM::dicomDict.find(key);
            if (row == DICOM::dicomDict.end() || element.length == 0 || header.nested.contains(key) ||
                element.group == 0xFFFE)
                continue;
            const std::string vr = row->second.substr(0, 2);
            const std::string keyword = row->second.substr(2);
            if (vr == "SQ" || vr == "UN" || element.vr == "SQ" || element.vr == "UN" || element.vr == "na" ||
                element.vr == "??" || element.value == "(not loaded)")
                continue;
            const auto ours = map->find(keyword);
            if (ours == map->end()) {
                ADD_FAILURE() << DICOM::tag2String(element.group, element.element) << " " << keyword
                              << " not read";
                continue;
            }
            // Where the file's explicit VR and our dictionary differ, the walk used the file's VR.
            const std::string usedVr = syntax == "Little Endian Explicit" ? element.vr : vr;
            if (const std::optional<std::string> why = Disagreement(usedVr, ours->second, element))
                ADD_FAILURE() << DICOM::tag2String(element.group, element.element) << " " << keyword << ": "
                              << *why;
            ++elements;
        }
    }
    // One known value, so that a comparison that compares nothing cannot pass.
    const auto ct = DICOM::getElementsOfFile((*corpus / "CT_small.dcm").string(), false);
    ASSERT_TRUE(ct);
    EXPECT_EQ(ct->at("Rows"), "128");
    EXPECT_EQ(ct->at("Modality"), "CT");
    EXPECT_GT(compared, 15);
    EXPECT_GT(elements, 500);
    EXPECT_GT(refused, 20);
    EXPECT_GT(damaged, 1);
    std::printf("compared %d files (%d elements), refused %d, damaged %d\n", compared, elements, refused,
                damaged);
}

}  // namespace
