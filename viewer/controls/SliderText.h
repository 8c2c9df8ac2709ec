// SliderText: the texts of the sliders' values: the shortest text that reads back as the same float
// ("0.5", "3", "-0.2", "1E+07"), with whole numbers as they are and other values rounded to one decimal
// (midpoints away from zero) first. Pure functions: any thread.
#pragma once

#include <string>

namespace Tavrisk::Detail {

// The value's default text form.
std::string DefaultText(float value);
// What a slider label shows for `value`.
std::string SliderValueText(float value, bool wholeNumbers);

}  // namespace Tavrisk::Detail
