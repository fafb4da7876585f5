// A device tab's chart keeps a run whose readings come 2 to 3 s apart (a
// slow device, or readings and the seconds counter drifting apart) one
// unbroken curve, and breaks it where no reading came for longer.
#include "ReadingFixture.h"

#include "common/ChartRuns.h"
#include "curves/CurveGraph.h"

#include <QCoreApplication>

using namespace qx;

namespace {

class ChartBreaks : public test::ReadingFixture {};

} // namespace

TEST_F(ChartBreaks, ReadingsTwoToThreeSecondsApartDrawOneCurve)
{
    // An inner area of 960 x 600 pixels, as the program opens.
    w->show();
    const QSize border = w->size() - w->centralWidget()->size();
    w->resize(960 + border.width(), 600 + border.height());
    QCoreApplication::processEvents();
    CurveGraph &g = w->CurveGraph(0);
    // The voltage alone (the current and power curves would cross it).
    g.set_ShowCurve(1, false);
    g.set_ShowCurve(2, false);

    model(0, 1);
    settings(0, 0, 0, 150, 300, 0);
    runStarted(0, 0, "12.50V");
    // Readings 2 and 3 s apart to 59 s, none for 8 s, then on from 67 s,
    // each after a tick of the curve timer at its second (which moves the
    // time axis on). The curve begins at 0 s with the begin voltage.
    for (int t : {2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37, 39, 42, 44, 47, 49, 52, 54, 57, 59, 67, 69,
                  72, 74, 77, 79}) {
        TotalSecs[0][0].store(t);
        w->DevCtrl_TmrCurveOn(0, 0);
        frame(0, 0, t, 12.5f - 0.005f * float(t), 1.5f);
    }
    ASSERT_EQ(g.DpX(0, g.DpCnt(0) - 1), 79);
    ASSERT_GE(g.MaxX(), 79);
    QCoreApplication::processEvents();

    const QImage pic = g.Picture();
    const int left = 50, width = pic.width() - g.RightMargin() - 50;
    auto column = [&](double x) { return left + x / double(g.MaxX()) * width; };
    const auto runs = test::colourRuns(g, pic, g.CurveLineColor(0));
    ASSERT_EQ(runs.size(), 2u);
    // Lines two pixels wide reach a column further.
    EXPECT_NEAR(runs[0].first, column(0), 2);
    EXPECT_NEAR(runs[0].second, column(59), 2);
    EXPECT_NEAR(runs[1].first, column(67), 2);
    EXPECT_NEAR(runs[1].second, column(79), 2);
}
