#pragma once
// The curves of a chart come in sets of five: a device tab's chart has one
// set per channel, the data viewer's one per file it shows, the quick-charge
// test's chart one. Within a set the curves keep this order, so a curve's
// index on the chart is its set times five plus its place here.
namespace qx::curves {

enum class Curve : int {
    Voltage = 0,
    Current = 1,
    PowerOrTemp = 2, // power, or the temperature where the device reports one and it is chosen
    Capacity = 3,
    Energy = 4,
};

inline constexpr int CurvesPerSet = 5;
inline constexpr Curve AllCurves[CurvesPerSet] = {Curve::Voltage, Curve::Current, Curve::PowerOrTemp, Curve::Capacity,
                                                  Curve::Energy};
// The curves drawn against a value axis (the capacity and energy curves
// keep their points undrawn), each on the axis of its own number: voltage
// 0, current 1, power or temperature 2.
inline constexpr Curve AxisCurves[3] = {Curve::Voltage, Curve::Current, Curve::PowerOrTemp};

// Readings come every 0.5 to 1 s (their seconds up to 3 s apart where the
// device's counter and the readings drift): where the seconds of two
// readings lie further apart than this, none was taken between them (the
// program was away, or a step program's row was taken over), and the
// device tabs' charts and the viewer break their curves there (seconds).
inline constexpr float ReadingPause = 5;

// The chart index of curve k of set `set` (a channel, or a file of the viewer).
constexpr int curveSlot(int set, Curve k) { return set * CurvesPerSet + static_cast<int>(k); }

// The chart index of curve k of the newest set of a chart with `curveCount`
// curves (negative when the chart has fewer than five).
constexpr int lastSetSlot(int curveCount, Curve k) { return curveCount - CurvesPerSet + static_cast<int>(k); }

} // namespace qx::curves
