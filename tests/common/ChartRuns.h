#pragma once
// Where a chart's picture shows a colour: the columns of its plot area that
// hold a pixel of it, as runs of neighbouring columns. A curve drawn whole
// is one run; each break leaves a gap between two.
#include "curves/CurveGraph.h"
#include "platform/Colors.h"

#include <QImage>
#include <cstdint>
#include <utility>
#include <vector>

namespace qx::test {

// The columns of a chart's plot area (x 50 .. the picture's width less the
// right margin) in which `pic` shows the chart colour `colour`, as runs
// {first, last}.
inline std::vector<std::pair<int, int>> colourRuns(const CurveGraph &g, const QImage &pic, uint32_t colour)
{
    const QRgb c = oleToColor(colour).rgb();
    std::vector<std::pair<int, int>> found;
    for (int x = 50; x <= pic.width() - g.RightMargin(); ++x) {
        bool any = false;
        for (int y = 0; y < pic.height() && !any; ++y)
            any = pic.pixel(x, y) == c;
        if (!any)
            continue;
        if (!found.empty() && found.back().second == x - 1)
            found.back().second = x;
        else
            found.push_back({x, x});
    }
    return found;
}

} // namespace qx::test
