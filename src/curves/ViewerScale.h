#pragma once
// The data viewer's axis arithmetic: the value ranges tracked over every
// point added (AddPoint) and the axis ends they give (AutoScale). No widgets.
#include "curves/RoundEven.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qx::curves {

// Ranges of all points added so far; all zero after a load or "Clear".
struct DataRanges {
    // Largest x, rounded to a whole number; 1 while every x lies between 0
    // and a half (a file of a fraction of a mAh still has an axis).
    int32_t XMax = 0;
    float VMax = 0, VMin = 0;  // V
    float IMax = 0, IMin = 0;  // A
    float IPeak = 0;           // largest current, as read (A; 0 when none is above 0)

    // One point: x (seconds or mAh), voltage V, current I. The caller makes
    // sure that x rounds into 32 bits.
    void add(float x, float V, float I);

private:
    static void track(float y, float &hi, float &lo);
};

inline void DataRanges::track(float y, float &hi, float &lo)
{
    // Rounded to one decimal, halves to even.
    auto tenth = [](double v) { return float(roundEven(v * 10) / 10); };
    if (hi == 0 && lo == 0)
        hi = lo = y;
    if (double(y) + 0.1 > hi)
        hi = tenth(double(y) + 0.1);
    if (y > 0.1) {
        if (double(y) - 0.1 < lo)
            lo = tenth(double(y) - 0.1);
    } else {
        lo = 0;
    }
}

inline void DataRanges::add(float x, float V, float I)
{
    if (x > XMax)
        XMax = std::max(int32_t(roundEven(x)), int32_t(1));
    track(V, VMax, VMin);
    track(I, IMax, IMin);
    if (I > IPeak)
        IPeak = I;
}

struct AxisEnds {
    float bottom = 0, top = 0;
};

// Ends of a value axis with unit u (0.5 V, 0.5 A or 0.05 A): the tracked
// range widened so that it covers a whole number of tenths of u.
AxisEnds scaleAxis(float max, float min, double unit);

// Units of the viewer's value axes.
constexpr double VoltUnit = 0.5;
constexpr double CurrentUnit = 0.5;
constexpr double FineCurrentUnit = 0.05; // files of the model "QM-30"

} // namespace qx::curves
