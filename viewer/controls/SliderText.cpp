/*
 * Turns slider values into label text: SliderValueText rounds unless the slider uses whole
 * numbers, then DefaultText formats the result.
 */
#include "viewer/controls/SliderText.h"

#include <charconv>
#include <cmath>

#include "foundation/BrenmoorMath.h"

namespace Tavrisk::Detail {

std::string DefaultText(float value) {
    // `to_chars` would write these values as "nan" and "inf", so they are handled first.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // `to_chars` adds no terminator, so the text ends at `result.ptr`.
    std::string text(buffer, result.ptr);
    // The exponent as the default form writes it: a capital E.
    if (const auto e = text.find('e'); e != std::string::npos)
        text[e] = 'E';
    return text;
}

std::string SliderValueText(float value, bool wholeNumbers) {
    return DefaultText(wholeNumbers ? value : BrenmoorMath::Round(value, 1));
}

}  // namespace Tavrisk::Detail
