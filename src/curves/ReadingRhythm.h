#pragma once
// The rhythm of a result file's rows, and the pause it gives: how far x may
// step between two rows before the viewer takes the step for a time in
// which no reading was taken and breaks its curves there. Plain arithmetic
// on the points, no widgets.
//
// A file keeps the rhythm of what wrote it: the device tabs write a row
// every second or so, a file from elsewhere (or one thinned by hand) may
// hold a row every 10 s or every minute. A pause is a step much longer than
// the file's usual one: more than PauseFactor usual steps, and never less
// than ReadingPause, the pause of the device tabs' charts.
#include "curves/CurveSlots.h"
#include "curves/PointStore.h"

namespace qx::curves {

// Steps of up to this many usual steps are readings missed or late (one or
// two rows left out, a slow row), not a pause.
inline constexpr float PauseFactor = 3;

// The usual step of x from one point to the next: the median of the steps
// forward (the lower of the two middle ones when their number is even).
// Steps of zero, steps back and steps from or to a point that is no number
// do not count. 0 when no step goes forward.
float usualStep(const PointStore &points);

// The longest step (s) that is not a pause, for a file whose usual step
// between rows is `usual` seconds (0: not known): the larger of ReadingPause
// and PauseFactor times the usual step.
float pauseSeconds(float usual);

// The same pause on a capacity axis: the charge (mAh) that a current of
// `amps` delivers in `seconds`. 0 (no breaks) when no current is above 0.
float pauseCharge(float seconds, float amps);

} // namespace qx::curves
