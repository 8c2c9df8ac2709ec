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
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dicom/DCM2Volume.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture3D.h"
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

// ---- Volumes against pydicom ----

// What a pydicom user gets for the file: its series from the folder (the files pydicom can read whole, of
// the same study and series), ordered by slice location, else instance number, else position along the
// normal, each slice through its own rescale, normalised over the volume's range. Printed as "nx ny nz dz"
// and then one normalised value per voxel, x fastest.
const char* kPydicomVolume = R"(
import sys, os, numpy, pydicom
first = pydicom.dcmread(sys.argv[1])
files = [first]
if int(getattr(first, 'NumberOfFrames', 1)) == 1:
    folder = os.path.dirname(sys.argv[1])
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.samefile(path, sys.argv[1]):
            continue
        try:
            ds = pydicom.dcmread(path)
            ds.pixel_array
        except Exception:
            continue
        if getattr(ds, 'StudyInstanceUID', None) == getattr(first, 'StudyInstanceUID', None) and \
           getattr(ds, 'SeriesInstanceUID', None) == getattr(first, 'SeriesInstanceUID', None) and \
           (ds.Rows, ds.Columns) == (first.Rows, first.Columns):
            files.append(ds)
normal = None
if 'ImageOrientationPatient' in first:
    o = [float(v) for v in first.ImageOrientationPatient]
    normal = numpy.cross(o[0:3], o[3:6])
if 'SliceLocation' in first:
    files.sort(key=lambda ds: float(ds.SliceLocation))
elif 'InstanceNumber' in first:
    files.sort(key=lambda ds: int(ds.InstanceNumber))
elif normal is not None and 'ImagePositionPatient' in first:
    files.sort(key=lambda ds: float(numpy.dot([float(v) for v in ds.ImagePositionPatient], normal)))
slices = []
for ds in files:
    pixels = ds.pixel_array.astype(numpy.float64)
    if pixels.ndim == 2:
        pixels = pixels[numpy.newaxis]
    slices.append(pixels * float(getattr(ds, 'RescaleSlope', 1)) + float(getattr(ds, 'RescaleIntercept', 0)))
volume = numpy.concatenate(slices)
low, high = volume.min(), volume.max()
volume = (volume - low) / (high - low) if high > low else volume * 0
dz = float(getattr(first, 'SpacingBetweenSlices', getattr(first, 'SliceThickness', 1)))
positions = [[float(v) for v in ds.ImagePositionPatient] for ds in files if 'ImagePositionPatient' in ds]
if len(files) > 1 and len(positions) > 1:
    dz = float(numpy.mean(numpy.abs(numpy.diff(numpy.array(positions)[:, 2]))))
print(volume.shape[2], volume.shape[1], volume.shape[0], dz)
print(' '.join('%.6f' % v for v in volume.ravel()))
)";

struct PydicomVolume {
    int nx = 0, ny = 0, nz = 0;
    float dz = 0;
    std::vector<float> voxels;
};

std::optional<PydicomVolume> ReadWithPydicom(const fs::path& script, const fs::path& file) {
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string text;
    std::array<char, 65536> buffer;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        text.append(buffer.data(), got);
    if (::pclose(pipe) != 0) {
        ADD_FAILURE() << "pydicom: " << text;
        return std::nullopt;
    }
    std::istringstream in(text);
    PydicomVolume volume;
    in >> volume.nx >> volume.ny >> volume.nz >> volume.dz;
    for (float v; in >> v;)
        volume.voxels.push_back(v);
    return volume;
}

bool HavePydicom() {
    return std::system("/usr/bin/python3 -c 'import pydicom, numpy' > /dev/null 2>&1") == 0;
}

TEST_F(DicomCorpusTest, TheIssuesCasesAgreeWithPydicom) {
    if (!HavePydicom())
        GTEST_SKIP() << "pydicom is not installed";
    ASSERT_TRUE(Engine::GraphicsContext::Available()) << Engine::GraphicsContext::FailureReason();
    using Tavrisk::Support::DicomFileMaker;
    using Tavrisk::Testing::Samples16;
    using Tavrisk::Testing::SliceFile;
    const fs::path script = folder / "volume.py";
    std::ofstream(script) << kPydicomVolume;

    // A series of three 4 x 2 slices at z 0, 2, 4 whose values tell slices and pixels apart.
    auto series = [&](const std::string& name, const std::function<void(SliceFile&, int)>& change) {
        const fs::path dir = folder / name;
        fs::create_directories(dir);
        for (int k = 0; k < 3; ++k) {
            SliceFile s;
            s.sliceLocation = std::to_string(2 * k);
            s.position = "0\\0\\" + std::to_string(2 * k);
            std::vector<int> values;
            for (int i = 0; i < 8; ++i)
                values.push_back(100 * k + 10 * i);
            s.pixels = Samples16(values);
            change(s, k);
            DicomFileMaker::Write(dir / ("s" + std::to_string(2 - k) + ".dcm"),
                                  s.Maker().Part10(DicomFileMaker::Encoding::ExplicitLittle));
        }
        return dir / "s1.dcm";
    };
    auto sequenceOf = [](std::uint16_t group, std::uint16_t element, DicomFileMaker item) {
        return [=](DicomFileMaker& m) { m.Sequence(group, element, {item}, true); };
    };
    DicomFileMaker icon;
    icon.US(0x0028, 0x0010, {16}).US(0x0028, 0x0011, {16}).US(0x0028, 0x0100, {8});
    icon.Bytes(0x7FE0, 0x0010, "OB", std::vector<std::uint8_t>(256, 200));
    DicomFileMaker deepest;
    deepest.US(0x0028, 0x0010, {1}).Text(0x0028, 0x0030, "DS", "9\\9");
    DicomFileMaker middle, outer;
    middle.Sequence(0x0040, 0xA730, {deepest}, true);
    outer.Sequence(0x0040, 0xA730, {middle}, true);
    DicomFileMaker related;
    related.Text(0x0020, 0x000D, "UI", "1.2.3").Text(0x0020, 0x000E, "UI", "7.7.7");

    std::vector<std::pair<std::string, fs::path>> cases;
    cases.emplace_back("icon sequence", series("icon", [&](SliceFile& s, int) {
                           s.early = sequenceOf(0x0088, 0x0200, icon);
                       }));
    cases.emplace_back("nested sequence", series("nested", [&](SliceFile& s, int) {
                           s.early = sequenceOf(0x0040, 0xA730, outer);
                       }));
    const fs::path withRelated =
        series("related", [&](SliceFile& s, int) { s.early = sequenceOf(0x0008, 0x1250, related); });
    series("related", [](SliceFile& s, int k) {  // the related series in the same folder, named apart
        s.series = "7.7.7";
        s.sliceLocation = std::to_string(2 * k + 1);
    });
    fs::rename(folder / "related" / "s0.dcm", folder / "related" / "r0.dcm");
    cases.emplace_back("related series sequence", withRelated);
    cases.emplace_back("per-slice slope", series("slope", [](SliceFile& s, int k) {
                           s.slope = std::to_string(1 << k);
                           s.intercept = std::to_string(-5 * k);
                       }));
    cases.emplace_back("position only", series("position", [](SliceFile& s, int) { s.sliceLocation = ""; }));
    {
        const fs::path dir = folder / "implicit";
        fs::create_directories(dir);
        SliceFile s;
        s.columns = 146;
        s.rows = 2;
        std::vector<int> values;
        for (int i = 0; i < 292; ++i)
            values.push_back(i);
        s.pixels = Samples16(values);
        s.early = [](DicomFileMaker& m) {
            m.Bytes(0x0029, 0x1010, "OB", std::vector<std::uint8_t>(0x5344, 0xAB));
        };
        DicomFileMaker::Write(dir / "one.dcm", s.Maker().Part10(DicomFileMaker::Encoding::ImplicitLittle));
        cases.emplace_back("implicit element of 0x5344 bytes", dir / "one.dcm");
    }
    {
        const fs::path dir = folder / "unpadded";
        fs::create_directories(dir);
        SliceFile s;
        s.pixels = Samples16({1, 2, 3, 4, 5, 6, 7, 8});
        DicomFileMaker::Write(dir / "one.dcm", s.Maker().Part10(DicomFileMaker::Encoding::ExplicitLittle,
                                                                "1.2.840.10008.1.2.1"));
        cases.emplace_back("unpadded transfer syntax", dir / "one.dcm");
    }
    if (const std::optional<fs::path> corpus = FindCorpus()) {
        const fs::path dir = folder / "truncated";
        fs::create_directories(dir);
        fs::copy_file(*corpus / "MR_small.dcm", dir / "MR_small.dcm");
        fs::copy_file(*corpus / "MR_truncated.dcm", dir / "MR_truncated.dcm");
        cases.emplace_back("truncated neighbour", dir / "MR_small.dcm");
    }

    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        const std::optional<PydicomVolume> theirs = ReadWithPydicom(script, file);
        ASSERT_TRUE(theirs);
        const auto outcome = Load(file);
        ASSERT_EQ(outcome.returned, 1);
        EXPECT_EQ(reader.volume.nx, theirs->nx);
        EXPECT_EQ(reader.volume.ny, theirs->ny);
        EXPECT_EQ(reader.volume.nz, theirs->nz);
        EXPECT_NEAR(reader.volume.dz, theirs->dz, 1e-4);
        const std::vector<Engine::Color> texels = reader.volume.texture->GetPixels();
        ASSERT_EQ(texels.size(), theirs->voxels.size());
        // Normalised grey values in the red channel, as half floats.
        int differing = 0;
        for (std::size_t i = 0; i < texels.size(); ++i)
            if (std::fabs(texels[i].r - theirs->voxels[i]) > 2e-3f)
                ++differing;
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
