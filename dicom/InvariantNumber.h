// InvariantNumber: numbers read from the texts of DICOM files and file names, the same in every locale.
//
// Two readers. The strict ones take what a DICOM value holds (white space around an optional sign, digits,
// and for floats a decimal point and an exponent). `ParseAnyStyle` is the lenient one the sort orders use:
// it also takes a trailing sign, parentheses for a negative number, thousands separators (",") and the
// currency sign "¤". None of them take "NaN" or "Infinity": a text that names no finite number is a text, so
// the orders built on them stay strict. Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tavrisk {

class InvariantNumber {
public:
    static std::optional<std::int32_t> ParseInt32(std::string_view text);
    static std::optional<std::int64_t> ParseInt64(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);
    static std::optional<float> ParseAnyStyle(std::string_view text);

    // -1, 0 or 1: the texts compared letter by letter with ASCII letters folded to lower case.
    static int CompareIgnoringCase(std::string_view a, std::string_view b);
    // `text` without leading and trailing white space.
    static std::string_view Trim(std::string_view text);
};

}  // namespace Tavrisk
