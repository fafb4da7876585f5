#pragma once
// Rounding to whole numbers without a library call where it is exact.
#include <cmath>

namespace qx::curves {

// Nearest whole number, halves to even (as std::nearbyint in the default
// rounding mode), without a library call for values below 2^51.
inline double roundEven(double v)
{
    constexpr double Shift = 6755399441055744.0; // 1.5 x 2^52
    if (v > -2251799813685248.0 && v < 2251799813685248.0)
        return (v + Shift) - Shift;
    return std::nearbyint(v);
}

} // namespace qx::curves
