// The receive routine of a device: one read of its port each time the port
// has bytes (or has hung up), cut into frames; each valid frame goes through the identification pass while
// the device is not identified, the parameter-frame step when it is a
// parameter frame, and the data-frame processing, which decodes the reading,
// follows the channel's run state (a test started, taken over or ended,
// with the automatic save at its end) and presents the reading.
#include "mainwin/frmMain.h"

#include "curves/CurveGraph.h"
#include "link/COMM.h"
#include "services/FrameDecode.h"
#include "link/FrameReader.h"
#include "link/ModelTable.h"
#include "link/PortWatch.h"
#include "platform/Clock.h"
#include "services/Module3.h"
#include "services/State.h"
#include "services/Timer.h"
#include "mainwin/ResultColumns.h"
#include "panel/DevCtrl.h"
#include "platform/Grid.h"
#include "tools/ToolPanel.h"

#include <QAction>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace {

// Every byte waiting in the port when called, in reads of at most 64 (a
// program held back finds the frames of the whole hold), up to a bound
// that no device's port holds. At least one read: a port that hung up has
// nothing waiting, and the read finds out.
std::vector<uint8_t> readWaiting(int32_t h)
{
    constexpr size_t MaxBytes = 1 << 16;
    const size_t waiting = std::min(size_t(qx::COMM::InputWaiting(h)), MaxBytes);
    std::vector<uint8_t> bytes;
    do {
        int32_t n = 0;
        const std::vector<uint8_t> part = qx::COMM::ReadComm(h, n);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), part.begin(), part.begin() + n);
    } while (bytes.size() < waiting);
    return bytes;
}

} // namespace

void frmMain::tmrComm_Timer(int Index) { CommRecv(Index); }

void frmMain::tmrRecv_Timer(int Index)
{
    DevCtrl(Index).set_LedRecv(false);
    tmrRecv(Index).stop();
}

void frmMain::CommRecv(int Index)
{
    using namespace qx;
    LinkWatch &w = link_.at(size_t(Index));
    PortWatch &watch = tmrComm(Index);
    // Bytes that come while a read is still being processed (a nested event
    // loop below it) wait until it ends.
    if (w.reading) {
        watch.hold();
        return;
    }
    const int32_t h = PortHandle[Index];
    if (h == 0)
        return;
    w.reading = true;
    const std::vector<uint8_t> bytes = readWaiting(h);
    const int64_t now = clockMs();
    // A machine that slept since the last read: the clock ran on over the
    // sleep, and nothing was sent to the port then that is read now (the
    // frames that wait came after the wake-up). The spread starts after it.
    const int64_t slept = sleptMs();
    int64_t from = w.lastReadMs;
    if (from != 0)
        from = std::min(now, from + std::max<int64_t>(0, slept - w.sleptAtRead));
    if (!bytes.empty()) {
        w.lastReadMs = now;
        w.sleptAtRead = slept;
        RecvBytes(Index, bytes, from, now);
    }
    w.reading = false;
    if (PortHandle[Index] != h)
        return; // the link ended (or began anew) while the bytes were processed
    watch.release();
    const size_t n = bytes.size();
    if (n == 0 && COMM::PortGone(h)) {
        portLost(Index);
        return;
    }
    // Readable without a byte to read: the next look in 50 ms, as a poll would.
    if (n == 0)
        watch.rest(PortWatch::PollMs);
    watchSilence(Index);
}

void frmMain::RecvBytes(int Index, std::span<const uint8_t> bytes, int64_t fromMs, int64_t toMs)
{
    using namespace qx;
    LinkWatch &w = link_.at(size_t(Index));
    try {
        DeviceState &d = dev(Index);
        const int32_t h = PortHandle[Index];
        if (toMs == 0)
            toMs = clockMs();
        if (fromMs == 0 || fromMs > toMs)
            fromMs = toMs;
        const auto total = int64_t(bytes.size());
        // The bytes that waited in the port as the last Start or Continue
        // went out were sent before it: they keep the time before it, and
        // the rest are spread over the time after it.
        const int64_t before = std::min(w.waitingAtCommand, total);
        w.waitingAtCommand -= before;
        const int64_t beforeFrom = w.beforeCommandMs != 0 ? std::min(w.beforeCommandMs, w.commandMs) : w.commandMs;
        int64_t k = 0;
        for (const uint8_t b : bytes) {
            ++k;
            // A frame that ends among the bytes waiting when its channel's
            // last command went out was sent before the device could act
            // on it.
            std::array<bool, 2> stale{};
            for (size_t c = 0; c < 2; ++c) {
                stale[c] = w.staleBytes[c] > 0;
                if (stale[c])
                    --w.staleBytes[c];
            }
            switch (takeRxByte(Index, b)) {
            case RxEvent::Start:
                DevCtrl(Index).set_LedRecv(true);
                if (!tmrRecv(Index).isActive())
                    tmrRecv(Index).start();
                break;
            case RxEvent::Frame: {
                if (k <= before)
                    w.frameMs = beforeFrom + (w.commandMs - beforeFrom) * k / before;
                else
                    w.frameMs = fromMs + (toMs - fromMs) * (k - before) / (total - before);
                const Frames::DevBytes frame = frameBytes(d.RxBuf);
                const int ch = frame[15] / 100; // below 2: the reader drops type bytes of 200 or more
                w.frameStale = ch >= 0 && ch < 2 && stale[size_t(ch)];
                // A device that is not identified ends the read.
                const bool taken = takeFrame(Index, frame);
                w.frameMs = 0;
                w.frameStale = false;
                if (!taken)
                    return;
                // A frame's processing closed the link: the rest is not ours.
                if (PortHandle[Index] != h)
                    return;
                break;
            }
            default:
                // Bytes outside a frame and frames that fail their checks
                // cost only themselves.
                break;
            }
        }
    } catch (const std::exception &e) {
        w.frameMs = 0;
        w.frameStale = false;
        ErrLog(QStringLiteral("ErrComm"), QString::fromUtf8(e.what()));
    }
}

int64_t frmMain::readingMs(int Index) const
{
    const int64_t ms = link_.at(size_t(Index)).frameMs;
    return ms != 0 ? ms : qx::clockMs();
}

bool frmMain::takeFrame(int Index, const qx::Frames::DevBytes &b)
{
    using namespace qx;
    const int ch = b[15] / 100; // below 2: the frame reader drops type bytes of 200 or more
    LinkWatch &w = link_.at(size_t(Index));
    w.sinceFrame.start();
    w.silent = false;
    if (!AdjOpen)
        menuAdj->setEnabled(true);
    if (tmrConn(Index).isActive() && !IdentifyModel(Index, ch, b))
        return false;
    // A channel taken over waits for its log: its frames after it.
    if (chan(Index, ch).Run == RunPhase::TakingOver) {
        holdFrame(Index, ch, b);
        return true;
    }
    if (b[0] / 100 == 1)
        ParamFrame(Index, ch, b);
    dataFrame(Index, ch, b);
    if (StopNotice) {
        const DeviceState &d = dev(Index);
        if (!d.Chained && !d.AutoBusy)
            ShowMsg(QStringLiteral("STOP"));
        StopNotice = 0;
    }
    return true;
}

void frmMain::dataFrame(int Index, int chn, const qx::Frames::DevBytes &b)
{
    using namespace qx;
    const Frames::FrameFields f = Frames::decode(b);
    ChannelState &c = chan(Index, chn);
    const bool wasRunning = Running[Index][chn];
    const int T = DevType[Index];

    if (CurScale[Index] == 100) {
        c.Cur = float(f.current * 0.01);
    } else {
        c.Cur = float(f.current * 0.001);
        c.CurFine = float(f.current * 0.0001);
        if (models::isUsbTesterFrom320(T, DevVer[Index]))
            c.Cur = float((f.current / 10) * 0.001);
    }
    c.Vol = float(f.volts());
    // The resistance test reads the selected device's idle frames only.
    if (Index == CurDev && ResVolt == 0 && !wasRunning) {
        const float v = float(f.capacity * 0.001);
        if (v > 0 && v != c.Cap)
            ResVolt = v;
    }
    // A Continue the device answers by ending the run at once
    // (at its cut-off): the idle frames sent after it say so; the one that
    // ends a continued test carries the device's count and its cut-off
    // voltage (a test ended at its start has counted nothing).
    const bool waiting = !wasRunning && c.Run == RunPhase::Live && c.ContinueAsked && !f.running();
    const bool fresh = waiting && !link_.at(size_t(Index)).frameStale;
    const bool usb = models::isUsbTester(T);
    // The frame that ends a test carries the run's capacity; when that
    // frame was lost, the next idle frame reads 0 and the last running
    // capacity stays (before the first count after a Continue, the
    // carried-over charge is all there is: the rule below gives it).
    // While a Continue waits, only a data frame's count decides: an idle
    // frame without one leaves the log's charge (a parameter frame's field
    // holds the device's last count, which may be any run's).
    const bool counted =
        wasRunning ? f.running() || f.capacity != 0 || c.CapResume
                   : fresh && c.LogSeconds && f.kind == 0 && f.capacity != 0;
    if (counted && !usb) {
        if (takeCapacity(c, f.capacity))
            recordCarried(Index, chn);
        // A count that lags behind the run log a Continue read never shows
        // less than the log's charge.
        c.Cap = std::max(c.Cap, c.CapFloor);
        if (f.running() || f.capacity != 0)
            c.Counted = true;
    }
    // The cut-off of a continued test the device ended at once: the
    // voltage of the frame with its count, else of the first idle frame
    // sent after the Continue (the one that ended it; the later ones read
    // the cell at rest).
    if (fresh && f.kind == 0 && ((counted && !usb) || c.EndVolText.isEmpty()))
        c.EndVolText = voltageReadout(Index, c.Vol);
    c.Temp = !DevCtrl(Index).Dev2S() && !models::isUsbTester(T) ? float(f.temperature * 0.1) : 0.0f;
    if (models::isUsbTester(T)) {
        c.UsbDp = float(f.capacity * 0.001);
        c.UsbDm = float(f.temperature * 0.001);
    }
    StopNotice = 0;

    LinkWatch &w = link_.at(size_t(Index));
    if (!w.logLooked.at(size_t(chn)) && !tmrConn(Index).isActive()) {
        w.logLooked.at(size_t(chn)) = true;
        if (!f.running() && !wasRunning && c.Run == RunPhase::None)
            lookForRunEndedAway(Index, chn);
    }
    // What the frame does to the channel's run (frmMainRunPhase.cpp).
    phaseFrame(Index, chn, b, f, wasRunning);
}

bool frmMain::continueAnswered(int Index, int chn)
{
    // Of the idle frames sent after the Continue went out, the first may
    // have left the device while the Continue was on its way (or before
    // the device acted on it): the second idle one is the answer. The
    // device's count may have come in either (a device sends it only in
    // the frame that ends a test); dataFrame keeps it.
    constexpr int AnswerFrames = 2;
    return ++qx::chan(Index, chn).IdleSinceContinue >= AnswerFrames;
}

void frmMain::runningFrame(int Index, int chn, const qx::Frames::FrameFields &f, bool firstFrame)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    ::DevCtrl &p = DevCtrl(Index);

    if (firstFrame) {
        c.Mode = f.mode;
        if (f.kind == 0) {
            takeSettings(c, f);
        } else {
            DevVer[Index] = f.setValue;
            takeLimits(Index, f);
            dev(Index).ParCount += 1;
        }
        ShowModeFields(Index, chn);
    }
    Running[Index][chn] = true;
    // The run log keeps what the device runs with (a take-over tells its
    // own test by it), and so does the result row: a value typed into a
    // box and not sent is not what runs.
    if (f.kind == 0) {
        const RunSettings ran{f.mode, f.setValue, f.limit, f.third};
        recordSettings(Index, chn, ran);
        if (c.Ran != ran) {
            c.Ran = ran;
            c.RanText = modeCellText(Index, chn, ran);
        }
    }

    if (c.SetRefresh > 0) {
        if (f.kind == 0) {
            takeSettings(c, f);
            ShowModeFields(Index, chn);
            c.SetRefresh += 1;
        }
        if (c.SetRefresh == 3)
            c.SetRefresh = 0;
    }

    // A test no run follows yet (its take-over waits for a data frame or
    // the model) is only shown: nothing of it goes on the curves, the
    // counters or the result row, which may still hold an earlier run's.
    if (c.Run == RunPhase::Live || c.Run == RunPhase::Stopped) {
        p.set_TmrShowEnable(chn, true);
        p.set_TmrCurveEnable(chn, true);
        Timer::RunTestSecs(Index, chn);
        Timer::RunCurveSecs(Index, chn);
    }
    // A parameter frame carries no settings: before the run's first
    // settings record (the connect's parameter frames still coming after a
    // Start) its reading is shown but neither drawn nor logged, so that
    // every line of the log follows the record of the settings it was
    // taken with, and the chart holds the log's readings.
    ShowReading(Index, chn, f.kind == 0 || c.LoggedSettings.has_value());
    c.RunVolText = p.tVol(chn);
}

void frmMain::idleFrame(int Index, int chn, bool endLost)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    ::DevCtrl &p = DevCtrl(Index);

    ShowReading(Index, chn);
    if (c.Run == RunPhase::Live || c.Run == RunPhase::Stopped) {
        // The test has ended at the voltage of the frame that ends it; when
        // that frame was lost, this one is a rested reading, and the last
        // loaded one is the cut-off.
        const QString cutoff = endLost ? lastRunVolt(Index, chn) : p.tVol(chn);
        StopNotice = p.Dev2S() ? 0 : 1;
        endRun(Index, chn, cutoff);
    }
    Running[Index][chn] = false;
}

void frmMain::continuedIdleFrame(int Index, int chn, bool ends)
{
    using namespace qx;
    ::DevCtrl &p = DevCtrl(Index);
    if (ends)
        showRunTotals(Index, chn);
    ShowReading(Index, chn);
    if (!ends)
        return; // the device has not answered yet: the panel keeps its running look
    // The device's voltage as it ended the test is the cut-off (the log's
    // last reading may be from long before, when the program went away).
    const ChannelState &c = chan(Index, chn);
    StopNotice = p.Dev2S() ? 0 : 1;
    endRun(Index, chn, c.EndVolText.isEmpty() ? p.tVol(chn) : c.EndVolText);
}

void frmMain::endRun(int Index, int chn, const QString &cutoff)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    ::DevCtrl &p = DevCtrl(Index);
    c.ContinueAsked = false;
    c.Run = RunPhase::None;
    // A run resumed from its log that never got the device's own count
    // (a device that gives none): its result is what the log holds.
    const bool loggedOnly = c.LogSeconds && !c.Counted && !models::isUsbTester(DevType[Index]);
    // The run's seconds end here: a tick during the saves below (a slow
    // disk, a message box) would count past the end record.
    Timer::StandTestSecs(Index, chn);
    gridRun(Index).set_TextMatrix(chn + 1, resultgrid::CutoffVolt, cutoff + QLatin1Char('V'));
    recordRunEnd(Index, chn);
    if (!c.BakName.isEmpty() && OptSave) {
        // Written meanwhile; its record goes on this run's log when the file is complete.
        const QString log = c.LogEnded ? c.BakName + QStringLiteral(".bak") : QString();
        ++resultSaving_.at(size_t(Index)).at(size_t(chn));
        AutoSaveData(Index, chn, [this, Index, chn, log](const QString &saved) {
            if (!saved.isEmpty())
                recordSaved(Index, chn, log, saved);
            --resultSaving_.at(size_t(Index)).at(size_t(chn));
            endWaits();
        });
    }
    c.BakName.clear();
    p.set_TmrShowEnable(chn, false);
    // Between the rows of a step program the curve goes on.
    if (!dev(Index).Chained) {
        if (lstInfoLine(Index, chn + 3).isEmpty()) {
            p.set_TmrCurveEnable(chn, false);
            Timer::StandCurveSecs(Index, chn);
        }
        RunStartPt[Index][chn] = 0;
    }
    CurveGraph(Index).set_Size(true);
    Running[Index][chn] = false;
    keepRowOfPoints(Index, chn);
    if (loggedOnly && runFailures_.at(size_t(Index)).at(size_t(chn)) == 0)
        tellRunRecord(Index, chn, QStringLiteral("Logged part only"),
                      QStringLiteral("The device gave no count of this test: its result holds the part the "
                                     "run log recorded, not the charge of the whole test"));
}

void frmMain::portQuiet(int Index)
{
    LinkWatch &w = link_.at(size_t(Index));
    const int32_t h = qx::PortHandle[Index];
    // Nothing waiting to be read now: the bytes read next came after now,
    // and are spread over no time before it (a device silent for a while
    // sends its next frames after the silence, not during it). Bytes that
    // wait (a program held back) keep the time since the last read.
    if (h == 0)
        return;
    if (qx::COMM::InputWaiting(h) > 0) {
        // The device kept sending while the window was busy: its frames
        // are read now, never taken for a silence.
        CommRecv(Index);
        return;
    }
    w.lastReadMs = std::max(w.lastReadMs, qx::clockMs());
    watchSilence(Index);
}

void frmMain::watchSilence(int Index)
{
    LinkWatch &w = link_.at(size_t(Index));
    const int32_t h = qx::PortHandle[Index];
    if (!w.sinceFrame.isValid() || w.silent || h == 0)
        return;
    const qint64 left = silenceMs_ - w.sinceFrame.elapsed();
    if (left > 0) {
        tmrComm(Index).expect(int(left));
        return;
    }
    w.silent = true;
    ErrLog(QStringLiteral("ErrComm"),
           QStringLiteral("%1: no reply for %2 s").arg(DevCtrl(Index).tPort(), QString::number(silenceMs_ / 1000.0)));
    set_lstInfoLine(Index, 1,
                    QStringLiteral(" ") + qx::Module3::LangText(QStringLiteral("Device%1: No Reply").arg(Index + 1)));
}
