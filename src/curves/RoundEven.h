#pragma once
// Rounding to whole numbers without a library call where it is exact.
#include <cmath>

namespace qx::curves {

// Nearest whole number, halves to even (as std::nearbyint in the default
// rounding mode), of a value below 2^51 either way: adding 1.5 x 2^52 leaves
// no bits below the units, and the sum rounds as std::nearbyint does.
inline double roundEvenSmall(double v)
{
    constexpr double Shift = 6755399441055744.0; // 1.5 x 2^52
    return (v + Shift) - Shift;
}

// The same for any value, without a library call for values below 2^51.
inline double roundEven(double v)
{
    if (v > -2251799813685248.0 && v < 2251799813685248.0)
        return roundEvenSmall(v);
    return std::nearbyint(v);
}

} // namespace qx::curves
