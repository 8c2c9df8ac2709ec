/*
 * Orders two texts by value when both parse as numbers, puts a number before a text, and otherwise
 * compares letters. Different spellings of one value, such as "1" and "01", compare equal.
 */
#include "dicom/NumStrComparer.h"

#include <optional>

#include "dicom/InvariantNumber.h"

namespace Tavrisk {

std::int32_t NumStrComparer::Compare(std::string_view d1, std::string_view d2) const {
    const std::optional<float> x = InvariantNumber::ParseAnyStyle(d1);
    const std::optional<float> y = InvariantNumber::ParseAnyStyle(d2);
    if (x && y)
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    if (x || y)
        return x ? -1 : 1;
    return InvariantNumber::CompareIgnoringCase(d1, d2);
}

}  // namespace Tavrisk
