// The presentation of one decoded reading: panel readouts, information
// list, status-line version text, result row with average voltage,
// capacity and energy, chart points, run-log line, the floating readout of
// the minimised window and the USB tester's floating meter.
#include "mainwin/frmMain.h"

#include "curves/CurveGraph.h"
#include "curves/CurveSlots.h"
#include "link/ModelTable.h"
#include "services/Module3.h"
#include "services/State.h"
#include "mainwin/CurveScale.h"
#include "mainwin/ResultColumns.h"
#include "panel/DevCtrl.h"
#include "panel/LCDisp.h"
#include "panel/frmDisp.h"
#include "panel/frmMeter.h"
#include "platform/Grid.h"
#include "platform/Numbers.h"

#include <QAction>
#include <QLabel>
#include <exception>

using qx::curves::Curve;
using qx::curves::curveSlot;

namespace {

using qx::num::format;
using qx::num::general;

QString voltagePicture(int Index, float vol)
{
    const int type = qx::DevType[Index];
    if ((qx::VolScale[Index] == 1000 || qx::models::isUsbTester(type)) && vol < 9.999f)
        return QStringLiteral("0.000");
    if (vol < 4.5f && qx::models::hasFineVoltage(type))
        return QStringLiteral("0.000");
    return vol < 100 ? QStringLiteral("00.00") : QStringLiteral("000.0");
}

QString currentPicture(int Index) { return qx::CurScale[Index] == 100 ? QStringLiteral("00.00") : QStringLiteral("0.000"); }

QString powerPicture(float pwr)
{
    if (pwr < 100)
        return QStringLiteral("00.00");
    return pwr < 1000 ? QStringLiteral("000.0") : QStringLiteral("0000");
}

// Capacity and energy of the floating readout.
QString floatingPicture(float v)
{
    if (v > 100)
        return QStringLiteral("000.0");
    return v > 10 ? QStringLiteral("00.00") : QStringLiteral("0.000");
}

} // namespace

QString frmMain::voltageReadout(int Index, float vol) const { return format(vol, voltagePicture(Index, vol)); }

void frmMain::showStateLine(int Index, int line, QLatin1String what, int n, bool running)
{
    using namespace qx;
    StateLine &s = stateLines_.at(size_t(Index)).at(size_t(line - 1));
    // "Device" and "Channel" lines differ in their first letter.
    const int key = (running ? 1 : 0) | LangTrad << 1 | what.front().unicode() << 2 | n << 10;
    if (s.key != key) {
        s.key = key;
        s.text = QLatin1Char(' ') + Module3::LangText(what + QString::number(n) + QLatin1String(": ") +
                                                      (running ? QLatin1String("START") : QLatin1String("STOP")));
    }
    // Other news (the port, "No Reply") may have taken the line meanwhile.
    if (lstInfoLine(Index, line) != s.text)
        set_lstInfoLine(Index, line, s.text);
}

void frmMain::ShowReading(int Index, int chn, bool recorded)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    // Values beyond the device's limits are not a reading.
    if (!(c.Vol <= MaxVol[Index] && c.Cur <= MaxCur[Index] && c.Temp <= 100)) {
        ErrLog(QStringLiteral("ErrData%1 %2-%3 %4-%5")
                   .arg(Index)
                   .arg(general(c.Vol), general(MaxVol[Index]), general(c.Cur), general(MaxCur[Index])));
        return;
    }
    try {
        ::DevCtrl &p = DevCtrl(Index);
        const DeviceState &d = dev(Index);
        const bool running = Running[Index][chn];
        // A run the program follows: the result row's figures and the
        // run's start point are its own (a test no run follows yet, before
        // its take-over, is only shown).
        const bool followed = running && (c.Run == RunPhase::Live || c.Run == RunPhase::Stopped);

        p.set_tVol(chn, format(c.Vol, voltagePicture(Index, c.Vol)));
        const int type = DevType[Index];
        if (models::hasWideCurrentReadout(type))
            p.set_tCur(chn, format(c.Cur, c.Cur < 100 ? u"00.00" : u"000.0"));
        else
            p.set_tCur(chn, format(c.Cur, currentPicture(Index)));
        c.Pwr = c.Cur * c.Vol;
        p.set_tPwr(chn, format(c.Pwr, powerPicture(c.Pwr)));

        if (!p.Dev2S()) {
            showStateLine(Index, 1, QLatin1String("Device"), Index + 1, running);
            if (d.HasTemp)
                set_lstInfoLine(Index, 2,
                                QLatin1Char(' ') + Module3::LangText(QLatin1String("Temp") + QString::number(Index + 1) +
                                                                     QLatin1String(": ") + format(c.Temp, u"0.0") +
                                                                     QStringLiteral(" ℃")));
        } else {
            showStateLine(Index, chn + 1, QLatin1String("Channel"), chn + 1, running);
        }

        if (!dev(CurDev).Chained)
            VerText = DevVer[CurDev] != 0 ? QStringLiteral("V") + format(DevVer[CurDev] * 0.01, u"0.00") : QString();

        ::CurveGraph &g = CurveGraph(Index);
        // A two-channel model whose second channel reported first has no
        // curves for it until the first channel's frame sets the chart up:
        // the reading is shown, the run's cells and points wait for it.
        const bool charted = curveSlot(chn, Curve::Energy) < g.CurveCount();
        if (followed && charted) {
            Grid &grid = gridRun(Index);
            // The settings the device reports it runs with (until its first
            // data frame, those the run was started with stay).
            if (!c.RanText.isEmpty())
                grid.set_TextMatrix(chn + 1, resultgrid::Mode, c.RanText);
            const int32_t n = g.DpCnt(curveSlot(chn, Curve::Voltage)) - RunStartPt[Index][chn];
            if (n > 0) {
                const float avg = c.VolSum / float(n);
                grid.set_TextMatrix(chn + 1, resultgrid::AvgVolt, format(avg, u"0.00") + QLatin1Char('V'));
                const int32_t secs = TestSecs[Index][chn].at(readingMs(Index));
                if (models::isUsbTester(type) && secs > c.CapSecs) {
                    c.Cap = c.Cap + c.Cur * float(secs - c.CapSecs) / 3600;
                    c.CapSecs = secs;
                }
                const float energy = avg * c.Cap;
                if (energy > c.Energy)
                    c.Energy = energy;
            }
        }

        if (charted && recorded && p.TmrCurveEnable(chn)) {
            const float third = d.HasTemp && menuTemp->isChecked() ? c.Temp : c.Pwr;
            const auto addTotals = [&](float x) {
                g.AddXY(curveSlot(chn, Curve::Capacity), x, curvescale::pictureRound(c.Cap, 3));
                g.AddXY(curveSlot(chn, Curve::Energy), x, curvescale::pictureRound(c.Energy, 3));
            };
            // The point and the run log's line are of the moment the
            // reading was taken (its frame's time), however late it is
            // presented.
            const int64_t taken = readingMs(Index);
            const int32_t x = TotalSecs[Index][chn].at(taken);
            const int32_t logSecs = TestSecs[Index][chn].at(taken);
            if (followed && g.DpCnt(curveSlot(chn, Curve::Voltage)) == 0) {
                // The run starts at its begin voltage.
                QString begin = gridRun(Index).TextMatrix(chn + 1, resultgrid::BeginVolt);
                begin.chop(1);
                const float v0 = num::isNumeric(begin) ? float(num::toDouble(begin)) : c.Vol;
                CurveAddPoint(0, v0, c.Cur, third, Index, chn);
                addTotals(float(x));
            }
            CurveAddPoint(x, c.Vol, c.Cur, third, Index, chn);
            addTotals(float(x));
            if (!c.BakName.isEmpty() && running)
                appendRunLogLine(Index, chn, logSecs);
        }

        ShowCapacity(Index, chn);
        if (Minimized)
            showFloatingReadout();
        showMeter(Index, chn);
    } catch (const std::exception &e) {
        ErrLog(QStringLiteral("ErrData%1 %2 %3 %4").arg(Index).arg(general(c.Vol), general(c.Cur), general(c.Temp)),
               QString::fromUtf8(e.what()));
    }
}

void frmMain::showFloatingReadout()
{
    using namespace qx;
    const ::DevCtrl &p = DevCtrl(CurDev);
    frmDisp &w = frmDispForm().get();
    w.lblTitle->setText(gridRun(CurDev).TextMatrix(1, resultgrid::Model));
    w.lcdCurM->set_Value(p.tCur(0));
    w.lcdVolM->set_Value(p.tVol(0));
    w.lcdPwrM->set_Value(p.tPwr(0));
    const ChannelState &c = chan(CurDev, 0);
    w.lcdD1M->set_Value(format(c.Cap, floatingPicture(c.Cap)));
    w.lcdD2M->set_Value(format(c.Energy, floatingPicture(c.Energy)));
}

void frmMain::showMeter(int Index, int chn)
{
    using namespace qx;
    if (!models::isUsbTesterFrom320(DevType[Index], DevVer[Index])) {
        // Another device's frame hides the meter only while that device is
        // the selected one; the tester's frames bring it back once the
        // tester is selected again.
        if (MeterOpen && Index == CurDev && frmMeterForm()->isVisible()) {
            frmMeterForm()->hide();
            meterHiddenByOther_ = true;
        }
        return;
    }
    const ChannelState &c = chan(Index, chn);
    if (c.Mode != models::UsbMeterMode) {
        meterHiddenByOther_ = false;
        frmMeterForm().unload();
        return;
    }
    if (dev(Index).ParCount >= 2) {
        const bool comeBack = meterHiddenByOther_ && Index == CurDev && !(Minimized && !OptDisp);
        if (!MeterOpen || comeBack) {
            frmMeterForm()->show();
            meterHiddenByOther_ = false;
        }
    }
    frmMeter &m = frmMeterForm().get();
    m.lcdCurM->set_Value(format(c.CurFine, u"0.0000"));
    m.lcdVolM->set_Value(format(c.Vol, u"00.000"));
    const QString unknown = QStringLiteral("-.---");
    m.lcdD1M->set_Value(UsbOpen ? unknown : format(c.UsbDp, u"0.000"));
    m.lcdD2M->set_Value(UsbOpen ? unknown : format(c.UsbDm, u"0.000"));
    m.lcdPwrM->set_Value(format(c.CurFine * c.Vol, u"00.000"));
}
