#include "service/core/StorageConversion.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Tavrisk::Api {
namespace {

constexpr std::array<std::string_view, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};

// `value` with at most `maxDecimals` decimals, rounded as the header says, trailing zeros and point left out,
// at least one integer digit.
std::string FormatDecimal(double value, int maxDecimals) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    // The value's 15 significant digits, the precision at which a double is formatted for display; rounding
    // then happens on these decimal digits, so a value that prints as a midpoint rounds away from zero.
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    std::string digits;
    digits += text[0];
    digits.append(text + 2, 14);
    const int exponent = std::atoi(text + 17);  // "d.dddddddddddddde+XX"

    // digits[i] has the place value 10^(exponent - i); keep places down to 10^-maxDecimals.
    const int keep = exponent + 1 + maxDecimals;  // how many leading digits survive
    std::string kept;
    if (keep <= 0) {
        // Every digit lies below the last kept place; only the first can reach the midpoint, and only when
        // it sits right below that place.
        kept.assign(1, (keep == 0 && digits[0] >= '5') ? '1' : '0');
    } else {
        kept = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(keep)));
        if (static_cast<std::size_t>(keep) > digits.size()) {
            kept.append(static_cast<std::size_t>(keep) - digits.size(), '0');
        } else if (static_cast<std::size_t>(keep) < digits.size() && digits[keep] >= '5') {
            int i = keep - 1;
            while (i >= 0 && kept[i] == '9') {
                kept[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++kept[i];
            } else {
                kept.insert(kept.begin(), '1');
            }
        }
    }
    // `kept` is now the integer value * 10^maxDecimals, written out.
    if (kept.size() <= static_cast<std::size_t>(maxDecimals)) {
        kept.insert(0, static_cast<std::size_t>(maxDecimals) + 1 - kept.size(), '0');
    }
    std::string integer = kept.substr(0, kept.size() - static_cast<std::size_t>(maxDecimals));
    std::string fraction = kept.substr(kept.size() - static_cast<std::size_t>(maxDecimals));
    const std::size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    std::string result;
    if (value < 0 && (integer != "0" || !fraction.empty())) {
        result += '-';
    }
    result += integer;
    if (!fraction.empty()) {
        result += '.';
        result += fraction;
    }
    return result;
}

}  // namespace

std::string StorageConversion::FormatBytes(double fileSizeInBytes, bool forceGigaBytes) {
    if (forceGigaBytes) {
        return FormatDecimal(fileSizeInBytes / 1024 / 1024 / 1024, 5) + " GB";
    }
    std::size_t unit = 0;
    double size = fileSizeInBytes;
    while (size >= 1024 && unit + 1 < kUnits.size()) {
        size /= 1024;
        ++unit;
    }
    return FormatDecimal(size, 2) + " " + std::string(kUnits[unit]);
}

}  // namespace Tavrisk::Api
