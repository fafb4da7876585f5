#pragma once
// The pixel path of one curve: the points to join, thinned to a few per
// pixel column, cut to a band around the plot area and, for staircases, the
// held level before each step. Plain arithmetic, no painting.
#include "curves/CurveGraphAxes.h"
#include "curves/CurveGraphData.h"

#include <QPoint>
#include <cstddef>
#include <vector>

namespace qx::curves {

// The polyline of curve c on a picture W pixels wide (normal view, or the
// zoomed view while p.Large), in pieces: `out` holds the points of every
// piece one after the other and `starts` the index in `out` where each
// piece begins. A visited point whose x or y is not a number breaks the
// curve: the piece ends before it and the next point drawn starts a new
// one. Every other visited point is joined, whatever its value: a curve
// that leaves the value range runs out of the plot area where it crosses
// the range's end and comes back where it returns, and the painter's clip
// cuts it at the plot area's edge.
//
// Where no reading was taken the curve breaks too: where x rises from one
// point that is a number to the next by more than p.BreakStep (when that
// is above 0) and by more than a pixel column (the x scale), the path ends
// at the first point and begins anew at the second. A stretch of curve
// that such a step begins or ends and that makes a single pixel (a point
// left alone between two breaks) is that pixel twice, which the painter
// draws as a dot. A step back in x never breaks the curve.
//
// Lines are cut in double precision to a band reaching 64 pixels beyond the
// plot area (inside the mapping's pixel band): a point outside it ends the
// piece where the line to it leaves the band, and the line coming back
// starts a new piece where it enters. So a value however far out keeps its
// line's direction, and the line crosses the plot area's edge where the
// values say (within the rounding to whole pixels), rather than bent
// towards a point held at the pixel band's edge. Points in the band land
// on the mapping's own pixels. A line that keeps further from the plot area
// than the line's width and 2 pixels (so none of it could show) is left
// out, and the piece ends before it. Consecutive equal pixels are merged, so
// a piece of fewer than two points draws nothing (but for the dot above).
//
// The zoomed view draws the points inside its x window and, where the
// window ends between two points, the point beyond each end, so the curve
// reaches the plot area's edges (drawing clips it there).
//
// Where the thinning step spans a quarter of a block of points (PointEnvelope)
// or more, the whole blocks in the way are read by their summaries instead, in
// groups of about two steps: each group adds its lowest and its highest point
// in the order they came, so no peak is lost between visited points. The points
// before the first whole block and after the last group (the newest readings)
// are read one by one in runs of a group's size and drawn the same way, so a
// spike among them shows at once. A group or run holding a gap is read point by
// point: every stretch between gaps adds its lowest and highest point and each
// gap ends the piece, so no line crosses a gap. The blocks of a group that hold
// a long step (or whose first point ends one) are read point by point as well,
// the others by their summaries, and where thinning skips points between two
// visited ones that lie too far apart, the points between are searched for the
// long step, so a break never depends on which points are visited. The points
// drawn stay about as many as thinning draws, and a picture of millions of
// points reads the summaries side by side rather than points scattered over the
// store.
void buildPath(const CurveRec &c, const ChartProps &p, const Mapper &map, int W, std::vector<QPoint> &out,
               std::vector<size_t> &starts);

} // namespace qx::curves
