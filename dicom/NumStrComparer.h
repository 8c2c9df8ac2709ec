// NumStrComparer: orders texts as the image-stack reader orders slice names: numbers first, by value (so 9
// comes before 010), then the other texts ignoring case. Texts that name no finite number are texts. No
// state; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace Tavrisk {

class NumStrComparer {
public:
    // Negative, 0 or positive.
    std::int32_t Compare(std::string_view d1, std::string_view d2) const;
    bool operator()(std::string_view d1, std::string_view d2) const { return Compare(d1, d2) < 0; }
};

}  // namespace Tavrisk
