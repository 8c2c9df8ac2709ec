// The element parser: a file's header to an element map, and the small helpers beside it.
//
// Every field is read only after the walk has checked that it lies within the header window, and offsets
// are 64-bit, so no length (however near 2^32) moves the walk or a read outside the bytes it holds. The
// window is read as the walk needs it (a first piece, then doubling, never past 16 MiB), so the pixel data
// behind a short header is not read; the offsets are those of the file either way.
//
// Only the data set's own elements describe the file: the content of a sequence (an icon image with its own
// rows and pixel data, a referenced series with its own UIDs) is walked past and never recorded. After the
// file meta group, its transfer syntax decides whether the whole data set carries VRs, since a value length
// can spell a VR code by chance.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "dicom/FileReader.h"
#include "dicom/InvariantNumber.h"
#include "dicom/TransferSyntax.h"
#include "engine/core/Log.h"
#include "viewer/data/DICOM.h"

namespace Tavrisk {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kWindowLimit = 16u * 1024u * 1024u;  // 16 MiB
constexpr std::uint64_t kFirstPiece = 64u * 1024u;
constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFFu;
// (FFFE,E00D) and (FFFE,E0DD) by their dictionary keys.
constexpr std::uint32_t kItemDelimitation = 0xE00DFFFEu;
constexpr std::uint32_t kSequenceDelimitation = 0xE0DDFFFEu;

// The failure kinds a read of a file can log, by the system error behind them.
std::string FailureKind(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return "UnauthorizedAccessException: ";
        case EINVAL:
        case EFAULT:
            return "ArgumentException: ";
        case ENOTSUP:
        case ENXIO:
        case ENODEV:
            return "NotSupportedException: ";
        default:
            return "IOException: ";
    }
}

fs::path FullPath(const std::string& fName) {
    std::error_code error;
    fs::path path = fs::absolute(fName, error);
    return error ? fs::path(fName) : path;
}

// A regular file that exists (a folder or a missing path is no file).
bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The start of an open file, read as far as the walk has needed it.
class HeaderWindow {
public:
    // False (with the one log line) when the file cannot be opened.
    bool Open(const fs::path& path, const std::string& shownPath) {
        if (const int error = file_.Open(path); error != 0) {
            Engine::Log::Write(FailureKind(error) + shownPath);
            return false;
        }
        limit_ = std::min(file_.size(), kWindowLimit);
        shownPath_ = shownPath;
        return true;
    }

    // The window's full length: min(file length, 16 MiB).
    std::uint64_t limit() const { return limit_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

    // Makes the first `end` bytes available; false when they are not all within the window, or when the
    // file gave fewer bytes than it claimed (`failed()` then holds).
    bool Have(std::uint64_t end) {
        if (end <= bytes_.size())
            return true;
        if (end > limit_ || failed_)
            return false;
        const std::uint64_t grown = std::max<std::uint64_t>(2 * bytes_.size(), kFirstPiece);
        const std::uint64_t want = std::min(std::max(end, grown), limit_);
        const std::size_t have = bytes_.size();
        bytes_.resize(static_cast<std::size_t>(want));
        if (!file_.ReadAt(have, bytes_.data() + have, want - have)) {
            if (file_.error() != 0)
                Engine::Log::Write(FailureKind(file_.error()) + shownPath_);
            failed_ = true;
            return false;
        }
        return true;
    }
    bool failed() const { return failed_; }

private:
    FileReader file_;
    std::uint64_t limit_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::string shownPath_;
    bool failed_ = false;
};

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

enum class LengthClass { Short, Long, NotAVr };

constexpr std::uint16_t Vr(char a, char b) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b));
}

LengthClass ClassOf(std::uint8_t a, std::uint8_t b) {
    switch (Vr(static_cast<char>(a), static_cast<char>(b))) {
        case Vr('A', 'E'):
        case Vr('A', 'S'):
        case Vr('A', 'T'):
        case Vr('C', 'S'):
        case Vr('D', 'A'):
        case Vr('D', 'S'):
        case Vr('D', 'T'):
        case Vr('F', 'L'):
        case Vr('F', 'D'):
        case Vr('I', 'S'):
        case Vr('L', 'O'):
        case Vr('L', 'T'):
        case Vr('P', 'N'):
        case Vr('S', 'H'):
        case Vr('S', 'L'):
        case Vr('S', 'S'):
        case Vr('S', 'T'):
        case Vr('T', 'M'):
        case Vr('U', 'I'):
        case Vr('U', 'L'):
        case Vr('U', 'S'):
            return LengthClass::Short;
        case Vr('O', 'B'):
        case Vr('O', 'D'):
        case Vr('O', 'F'):
        case Vr('O', 'L'):
        case Vr('O', 'W'):
        case Vr('S', 'Q'):
        case Vr('U', 'C'):
        case Vr('U', 'R'):
        case Vr('U', 'T'):
        case Vr('U', 'N'):
            return LengthClass::Long;
        default:
            return LengthClass::NotAVr;
    }
}

template <class T>
void AppendNumber(std::string& out, T value) {
    char buffer[40];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return;
    if constexpr (std::is_floating_point_v<T>) {
        // The general number format writes its exponent with a capital E.
        for (char* c = buffer; c != end; ++c)
            if (*c == 'e')
                *c = 'E';
    }
    out.append(buffer, end);
}

// Each value of `T` from `data` (native order, after any swap), joined with backslashes.
template <class T>
std::string Numbers(const std::uint8_t* data, std::uint32_t length) {
    const std::uint32_t count = length / sizeof(T);
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * (sizeof(T) <= 2 ? 6 : 12));
    for (std::uint32_t i = 0; i < count; ++i) {
        T value;
        std::memcpy(&value, data + static_cast<std::size_t>(i) * sizeof(T), sizeof(T));
        if (i != 0)
            text.push_back('\\');
        AppendNumber(text, value);
    }
    return text;
}

std::string OctetNumbers(const std::uint8_t* data, std::uint32_t length) {
    std::string text;
    text.reserve(static_cast<std::size_t>(length) * 4);
    for (std::uint32_t i = 0; i < length; ++i) {
        if (i != 0)
            text.push_back('\\');
        AppendNumber(text, static_cast<unsigned>(data[i]));
    }
    return text;
}

std::string Ascii(const std::uint8_t* data, std::uint32_t length) {
    std::string text(reinterpret_cast<const char*>(data), length);
    for (char& c : text)
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    return text;
}

std::string FileNameOf(const fs::path& path) {
    return path.filename().string();
}

}  // namespace

// ---- The element walk ----

std::optional<DICOM::ElementMap> DICOM::getElementsOfFile(const std::string& fName, bool needsSwapping) {
    const fs::path path = FullPath(fName);
    if (!IsFile(path) || fName.find(".zip") != std::string::npos)
        return std::nullopt;
    HeaderWindow window;
    if (!window.Open(path, fName))
        return std::nullopt;
    if (window.limit() < 132 || !window.Have(132))
        return std::nullopt;

    ElementMap map;
    map.emplace("FilePath", path.string());
    map.emplace("FileName", FileNameOf(path));

    const std::uint8_t* b = window.bytes().data();
    // How the data set is encoded: implicit from the start for a raw data set; for a Part 10 file, decided
    // by the transfer syntax once the file meta group has been read. Until then (and for a file whose meta
    // group names no syntax) each element's own bytes tell whether it carries a VR.
    enum class Walk { Explicit, Implicit, ByElement };
    Walk dataSet = Walk::ByElement;
    bool inMeta = false;
    std::uint64_t p = 0;
    if (b[128] == 'D' && b[129] == 'I' && b[130] == 'C' && b[131] == 'M') {
        p = 132;
        inMeta = true;
    } else if (b[0] == 0x08 && b[1] == 0x00) {
        dataSet = Walk::Implicit;
    } else {
        return std::nullopt;
    }

    // Sequences, items and encapsulated pixel data of undefined length that the walk stands in, each with
    // whether its content is implicit (a UN of undefined length holds an implicit data set). Only elements
    // outside all of them describe the file; those inside are walked past.
    std::vector<bool> open;
    const auto& dictionary = dicomDict;
    while (p < window.limit()) {
        if (!window.Have(p + 8))
            break;
        b = window.bytes().data();
        const std::uint32_t key = Le32(b + p);
        const std::uint16_t group = static_cast<std::uint16_t>(key & 0xFFFF);
        if (inMeta && group != 0x0002) {
            inMeta = false;
            if (const auto syntax = map.find("TransferSyntaxUID"); syntax != map.end())
                dataSet = TransferSyntaxOf(syntax->second) == TransferSyntax::ImplicitLittle ? Walk::Implicit
                                                                                             : Walk::Explicit;
        }
        const bool implicit = open.empty() ? dataSet == Walk::Implicit && !inMeta : open.back();
        std::uint64_t v = p + 8;
        std::uint32_t length = 0;
        std::string_view vr;
        bool vrRead = false;
        char explicitVr[2] = {0, 0};
        // Items and delimiters carry no VR in either encoding.
        if (implicit || group == 0xFFFE) {
            length = Le32(b + p + 4);
        } else {
            switch (ClassOf(b[p + 4], b[p + 5])) {
                case LengthClass::Short:
                    length = Le16(b + p + 6);
                    vrRead = true;
                    break;
                case LengthClass::Long:
                    if (!window.Have(p + 12)) {
                        p = window.limit();
                        continue;
                    }
                    b = window.bytes().data();
                    length = Le32(b + p + 8);
                    v = p + 12;
                    vrRead = true;
                    break;
                case LengthClass::NotAVr:
                    length = Le32(b + p + 4);
                    break;
            }
            if (vrRead) {
                explicitVr[0] = static_cast<char>(b[p + 4]);
                explicitVr[1] = static_cast<char>(b[p + 5]);
            }
        }
        if (key == kItemDelimitation || key == kSequenceDelimitation) {
            if (!open.empty())
                open.pop_back();
            p = v;
            continue;
        }
        if (length == kUndefinedLength) {
            // A sequence, an item or encapsulated pixel data: its content is read until its delimiter.
            const bool unknownContent = vrRead && explicitVr[0] == 'U' && explicitVr[1] == 'N';
            open.push_back(implicit || unknownContent);
            p = v;
            continue;
        }
        if (length == 0) {
            p = v;
            continue;
        }
        const std::uint64_t next = v + length;  // 64 bits: cannot wrap
        const auto row = open.empty() ? dictionary.find(key) : dictionary.end();
        if (row == dictionary.end()) {
            p = next;
            continue;
        }
        const std::string& entry = row->second;
        vr = vrRead ? std::string_view(explicitVr, 2) : std::string_view(entry).substr(0, 2);
        if (vr == "SQ" || vr == "UN") {
            p = next;
            continue;
        }
        const std::string_view keyword = std::string_view(entry).substr(2);
        if (keyword == "PixelData" || keyword == "FloatPixelData" || keyword == "DoubleFloatPixelData") {
            std::string at = std::to_string(v) + "\\" + std::to_string(length);
            map.emplace(std::string(keyword) + "At", std::move(at));
            break;
        }
        if (!window.Have(next))
            break;
        if (!map.contains(std::string(keyword))) {
            std::string text = getElemValueAsString(window.bytes(), v, vr, length, needsSwapping);
            map.emplace(std::string(keyword), std::move(text));
        }
        p = next;
    }
    if (window.failed())
        return std::nullopt;
    return map;
}

// ---- Value texts ----

std::string DICOM::getElemValueAsString(std::span<std::uint8_t> arr, std::uint64_t index, std::string_view vr,
                                        std::uint32_t length, bool needsSwapping) {
    if (length == 0 || vr.size() != 2 || index > arr.size() || arr.size() - index < length)
        return std::string();
    std::uint8_t* data = arr.data() + index;
    auto swapped = [&](std::int32_t size) {
        if (needsSwapping)
            swapBytes(length / size, size, arr, static_cast<std::int64_t>(index));
    };
    switch (Vr(vr[0], vr[1])) {
        case Vr('A', 'E'):
        case Vr('A', 'S'):
        case Vr('C', 'S'):
        case Vr('D', 'A'):
        case Vr('D', 'S'):
        case Vr('D', 'T'):
        case Vr('I', 'S'):
        case Vr('L', 'O'):
        case Vr('L', 'T'):
        case Vr('P', 'N'):
        case Vr('S', 'H'):
        case Vr('S', 'T'):
        case Vr('T', 'M'):
        case Vr('U', 'C'):
        case Vr('U', 'I'):
        case Vr('U', 'R'):
        case Vr('U', 'T'):
            return Ascii(data, length);
        case Vr('A', 'T'): {
            if (length < 4)
                return std::string();
            swapped(2);
            std::uint16_t group, element;
            std::memcpy(&group, data, 2);
            std::memcpy(&element, data + 2, 2);
            return std::to_string(group) + "\\" + std::to_string(element);
        }
        case Vr('U', 'S'):
            swapped(2);
            return Numbers<std::uint16_t>(data, length);
        case Vr('S', 'S'):
        case Vr('O', 'W'):
            swapped(2);
            return Numbers<std::int16_t>(data, length);
        case Vr('U', 'L'):
            swapped(4);
            return Numbers<std::uint32_t>(data, length);
        case Vr('S', 'L'):
        case Vr('O', 'L'):
            swapped(4);
            return Numbers<std::int32_t>(data, length);
        case Vr('F', 'L'):
        case Vr('O', 'F'):
            swapped(4);
            return Numbers<float>(data, length);
        case Vr('F', 'D'):
        case Vr('O', 'D'):
            swapped(8);
            return Numbers<double>(data, length);
        case Vr('O', 'B'):
            return OctetNumbers(data, length);
        default:
            return std::string();
    }
}

// ---- The file test ----

bool DICOM::isDICOM(const std::string& fName) {
    const fs::path path = FullPath(fName);
    std::error_code error;
    if (!IsFile(path))
        return false;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size <= 131)
        return false;
    HeaderWindow window;
    if (!window.Open(path, path.string()) || !window.Have(132))
        return false;
    const std::uint8_t* b = window.bytes().data();
    return (b[128] == 'D' && b[129] == 'I' && b[130] == 'C' && b[131] == 'M') ||
           (b[0] == 0x08 && b[1] == 0x00);
}

// ---- Bytes and bits ----

void DICOM::swapBytes(std::int64_t numElements, std::int32_t numBytes, std::span<std::uint8_t> array,
                      std::int64_t startIndex) {
    if (numElements <= 0 || (numBytes != 2 && numBytes != 4 && numBytes != 8) || startIndex < 0 ||
        static_cast<std::uint64_t>(startIndex) > array.size())
        return;
    const std::uint64_t fit = (array.size() - static_cast<std::uint64_t>(startIndex)) / numBytes;
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(numElements), fit);
    std::uint8_t* p = array.data() + startIndex;
    for (std::uint64_t i = 0; i < count; ++i, p += numBytes)
        std::reverse(p, p + numBytes);
}

namespace {

template <class U>
void MaskBits(std::int32_t bitsStored, std::int64_t numElements, std::span<std::uint8_t> array,
              std::int64_t startIndex, bool signedSamples) {
    constexpr int width = 8 * sizeof(U);
    if (bitsStored < 1 || bitsStored >= width || numElements <= 0 || startIndex < 0)
        return;
    const std::uint64_t total = array.size() / sizeof(U);
    if (static_cast<std::uint64_t>(startIndex) >= total)
        return;
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(numElements),
                                                        total - static_cast<std::uint64_t>(startIndex));
    const U low = static_cast<U>((U(1) << bitsStored) - 1);
    const U sign = static_cast<U>(U(1) << (bitsStored - 1));
    std::uint8_t* p = array.data() + static_cast<std::uint64_t>(startIndex) * sizeof(U);
    for (std::uint64_t i = 0; i < count; ++i, p += sizeof(U)) {
        U value;
        std::memcpy(&value, p, sizeof(U));
        value = static_cast<U>(value & low);
        if (signedSamples && (value & sign))
            value = static_cast<U>(value | static_cast<U>(~low));
        std::memcpy(p, &value, sizeof(U));
    }
}

}  // namespace

void DICOM::maskBits8(std::int32_t bitsStored, std::int64_t numElements, std::span<std::uint8_t> array,
                      std::int64_t startIndex, bool signedSamples) {
    MaskBits<std::uint8_t>(bitsStored, numElements, array, startIndex, signedSamples);
}

void DICOM::maskBits16(std::int32_t bitsStored, std::int64_t numElements, std::span<std::uint8_t> array,
                       std::int64_t startIndex, bool signedSamples) {
    MaskBits<std::uint16_t>(bitsStored, numElements, array, startIndex, signedSamples);
}

void DICOM::maskBits32(std::int32_t bitsStored, std::int64_t numElements, std::span<std::uint8_t> array,
                       std::int64_t startIndex, bool signedSamples) {
    MaskBits<std::uint32_t>(bitsStored, numElements, array, startIndex, signedSamples);
}

float DICOM::getHuValue(float pixelValue, float interceptValue, float slopeValue) {
    return pixelValue * slopeValue + interceptValue;
}

std::string DICOM::tag2String(std::uint16_t group, std::uint16_t element) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "(0000,0000)";
    for (int i = 0; i < 4; ++i) {
        text[4 - i] = kHex[(group >> (4 * i)) & 0xF];
        text[9 - i] = kHex[(element >> (4 * i)) & 0xF];
    }
    return text;
}

// ---- Map order ----

std::int32_t DICOM::DictStrStrComparer::Compare(const ElementMap& d1, const ElementMap& d2) const {
    const auto a = d1.find(sortKey);
    const auto b = d2.find(sortKey);
    // Maps that lack the key cannot be placed by it: they go after every map that has it.
    if (a == d1.end() || b == d2.end())
        return (a == d1.end()) - (b == d2.end());
    const std::optional<float> x = InvariantNumber::ParseAnyStyle(a->second);
    const std::optional<float> y = InvariantNumber::ParseAnyStyle(b->second);
    if (x && y)
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    if (x || y)
        return x ? -1 : 1;
    return InvariantNumber::CompareIgnoringCase(a->second, b->second);
}

}  // namespace Tavrisk
