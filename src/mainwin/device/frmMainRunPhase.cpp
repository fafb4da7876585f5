// What a channel's run phase (ChannelState::Run, services/State.h) does with
// each frame of the channel and with each command, in one place:
//
// None        no run. A running data frame of an identified device begins a
//             take-over (TakingOver while its log is read, else Live at
//             once); a running frame before that (a parameter frame, a
//             device not yet identified) is shown, and Disconnect and Exit
//             count it as a test going on; so is one of a test the user
//             stopped, sent before the device took the Stop (no idle frame
//             since). Start begins a run (Live), Continue reads the log
//             (Continuing).
// TakingOver  the channel's frames wait, in order with their times, until
//             the log is read (frmMainLogRead.cpp); then the run resumes or
//             begins anew and they are taken. A run going on: Stop is
//             offered and marks the read to end Stopped (no Continue goes
//             out then); Start and Continue leave it alone; Disconnect and
//             Exit ask "Stop running?", and OK finishes the read and ends
//             the run with its records, Cancel calls the read off (the test
//             goes on, the log untouched).
// Continuing  nothing has gone to the device: frames are shown as without
//             a run; a running frame calls the read off (a test begun on
//             the device is taken over instead), and so do Start, Stop, the
//             link's end and Exit. The read's end resumes the run and sends
//             the Continue (Live, waiting for its answer).
// Live        running frames are the run's readings (a frame sent before
//             the Start or Continue reached the device is only shown: it
//             belongs to whatever ran before); an idle frame ends the run
//             once the device has reported it running, or answers a
//             Continue (frmMainRecv.cpp). Start and Continue leave it alone;
//             Stop makes it Stopped; Disconnect and Exit ask.
// Stopped     frames are the run's until the device's end: an idle frame
//             after running, or the first idle frame sent after the Stop.
//             Start and Continue end it first with its records, as the
//             link's end does (without a question).
// Every run that ends goes through endRun (frmMainRecv.cpp).
#include "mainwin/frmMain.h"

#include "link/COMM.h"
#include "link/Frames.h"
#include "link/ModelTable.h"
#include "panel/DevCtrl.h"
#include "services/StartRules.h"
#include "services/State.h"

#include <QCoreApplication>

bool frmMain::runGoesOn(int Index, int chn) const
{
    using namespace qx;
    switch (chan(Index, chn).Run) {
    case RunPhase::Live:
        return true;
    case RunPhase::TakingOver:
        return !runReads_.at(size_t(Index)).at(size_t(chn)).stopAsked;
    case RunPhase::None:
        return Running[Index][chn];
    case RunPhase::Continuing:
    case RunPhase::Stopped:
        return false;
    }
    return false;
}

bool frmMain::runOpen(int Index, int chn) const
{
    const qx::RunPhase phase = qx::chan(Index, chn).Run;
    return runGoesOn(Index, chn) || phase == qx::RunPhase::Stopped || phase == qx::RunPhase::TakingOver;
}

void frmMain::phaseFrame(int Index, int chn, const qx::Frames::DevBytes &b, const qx::Frames::FrameFields &f,
                         bool wasRunning)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    // Sent before this channel's last Start, Continue or Stop reached the device.
    const bool stale = link_.at(size_t(Index)).frameStale;
    // The frame that ends a test carries its count: when it was lost, this
    // idle one reads 0 and is a rested reading.
    const bool endLost = wasRunning && !models::isUsbTester(DevType[Index]) && f.capacity == 0;
    // The device has taken the user's last Stop once it reports idle after
    // it; until then a running frame is of the stopped test (its run may
    // have been ended here already, by a Start or Continue that came first).
    const bool ofStoppedTest = f.running() && c.StopUnanswered;
    if (!f.running() && !stale)
        c.StopUnanswered = false;
    switch (c.Run) {
    case RunPhase::None:
    case RunPhase::Continuing:
        if (!f.running()) {
            idleFrame(Index, chn, endLost);
        } else if (ofStoppedTest) {
            ShowReading(Index, chn); // nothing to take over
        } else {
            if (c.Run == RunPhase::Continuing)
                callOffRead(Index, chn); // a test begun on the device: taken over instead
            if (!takeOverFrame(Index, chn, b, f))
                runningFrame(Index, chn, f, !wasRunning);
        }
        break;
    case RunPhase::TakingOver:
        break; // held before it came here (takeFrame)
    case RunPhase::Live:
    case RunPhase::Stopped:
        if (f.running()) {
            if (stale && c.Run == RunPhase::Live) {
                ShowReading(Index, chn); // of the test before the Start or Continue
            } else {
                c.ContinueAsked = false;
                runningFrame(Index, chn, f, !wasRunning);
            }
        } else if (c.Run == RunPhase::Live && c.ContinueAsked) {
            continuedIdleFrame(Index, chn, !stale && continueAnswered(Index, chn));
        } else if (wasRunning || (c.Run == RunPhase::Stopped && !stale)) {
            idleFrame(Index, chn, endLost);
        } else {
            // Not yet reported running since the Start (nothing bounds the
            // time a device takes), or its test ended as it began: the run
            // stays open until Stop, Disconnect or Exit ends it.
            ShowReading(Index, chn);
        }
        break;
    }
    SetRunState(Index);
    AdjButtonsCurDev();
}

bool frmMain::startBuildable(int Index, int chn)
{
    using namespace qx;
    const ::DevCtrl &p = DevCtrl(Index);
    startrules::Values v;
    try {
        startrules::convert(deviceLimits(Index), chan(Index, chn).Mode, {p.tSval(chn), p.tSlmt(chn), p.tStim(chn)}, v);
    } catch (...) {
        return false;
    }
    return true;
}

bool frmMain::startUnanswered(int Index, int chn) const
{
    const qx::ChannelState &c = qx::chan(Index, chn);
    return c.Run == qx::RunPhase::Live && !qx::Running[Index][chn] && c.LastLineSecs < 0 && !c.LogSeconds;
}

bool frmMain::DevCtrl_RunClick(int Index, int chn, bool again)
{
    using namespace qx;
    // A run going on is never begun again without its records ("All
    // Channel" starts the channels that have none); an engine repeats only
    // a start the device has not taken, whose run has nothing yet.
    if (runGoesOn(Index, chn) && !(again && startUnanswered(Index, chn)))
        return false;
    // A start that cannot be built leaves everything as it is (and fails
    // as building it does: logged).
    if (!startBuildable(Index, chn))
        return SendStart(Index, chn, Frames::OpStart);
    ChannelState &c = chan(Index, chn);
    if (c.Run == RunPhase::Continuing)
        callOffRead(Index, chn);
    // A run the user stopped ends first, with its records, before the
    // device begins another test; the result of the last run is written
    // before the new run's log begins.
    endStoppedRun(Index, chn);
    waitResultSaved(Index, chn);
    if (runGoesOn(Index, chn) && !(again && startUnanswered(Index, chn)))
        return false; // a test begun on the device meanwhile
    // The start frame goes first: a start that cannot be sent leaves the
    // panel, the chart, the counters and the run log as they are.
    if (!sendRunCommand(Index, chn, Frames::OpStart, true))
        return false;
    beginRun(Index, chn, DevCtrl(Index).tVol(chn));
    return true;
}

bool frmMain::DevCtrl_StopClick(int Index, int chn)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    // A Continue still reading its log has sent nothing yet: it goes no
    // further ("All Channel" stops the channel it was for too).
    if (c.Run == RunPhase::Continuing)
        callOffRead(Index, chn);
    const bool sent = SendStop(Index, chn);
    if (sent) {
        // Frames waiting now left the device before it saw the stop.
        markStale(Index, chn);
        c.StopUnanswered = true;
        if (c.Run == RunPhase::Live)
            c.Run = RunPhase::Stopped;
        else if (c.Run == RunPhase::TakingOver)
            runReads_.at(size_t(Index)).at(size_t(chn)).stopAsked = true;
    }
    // The run waits for the device's end frame; Start, Continue,
    // Disconnect and Exit end it should they come first.
    SetRunState(Index);
    AdjButtonsFor(Index, true);
    return sent;
}

void frmMain::endStoppedRun(int Index, int chn)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    // A take-over stopped while it read: the read ends first (the window
    // answers meanwhile), then its run is Stopped.
    if (c.Run == RunPhase::TakingOver && runReads_.at(size_t(Index)).at(size_t(chn)).stopAsked)
        finishReads(Index, {chn == 0, chn == 1});
    if (c.Run != RunPhase::Stopped)
        return;
    // As at the link's end: the device counted on for at most the moment
    // the stop took to reach it; the last reading's count and voltage.
    recordRunEnd(Index, chn);
    endRun(Index, chn, lastRunVolt(Index, chn));
}

QString frmMain::lastRunVolt(int Index, int chn)
{
    const QString &last = qx::chan(Index, chn).RunVolText;
    return last.isEmpty() ? DevCtrl(Index).tVol(chn) : last;
}

frmMain::OpenRuns frmMain::openRuns(int Index)
{
    using namespace qx;
    OpenRuns runs;
    for (int c = 0; c < ChnSlots; ++c) {
        // Channel 2 of a one-channel device has no run of its own.
        if (c == 1 && !DevCtrl(Index).Dev2S())
            continue;
        runs.live.at(size_t(c)) = runGoesOn(Index, c);
        runs.stopped.at(size_t(c)) = runOpen(Index, c) && !runs.live.at(size_t(c));
    }
    return runs;
}

bool frmMain::stopRunsForGood(int Index, const OpenRuns &runs, bool stopLive)
{
    using namespace qx;
    std::array<bool, 2> stopped{};
    for (int c = 0; c < ChnSlots; ++c) {
        const bool user = runs.stopped.at(size_t(c));
        if (!user && !(stopLive && runs.live.at(size_t(c))))
            continue;
        if (c == 1) {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        // The stop goes out (once more for a run the user stopped: its
        // first may not have reached the device). No idle frame will say
        // that the run ended: the run log says so at once (a program
        // killed while the rest is done keeps it).
        stopped.at(size_t(c)) = DevCtrl_StopClick(Index, c) || user;
        if (stopped.at(size_t(c)))
            recordRunEnd(Index, c);
    }
    // A take-over still reading its log: the read ends first, the window
    // answering meanwhile; its run is then Stopped.
    finishReads(Index, stopped);
    // The user ended the tests: each ends here as the device's own end
    // would end it (a frame that came between may have ended it already).
    bool ended = false;
    for (int c = 0; c < ChnSlots; ++c) {
        if (!stopped.at(size_t(c)))
            continue;
        ended = true;
        const ChannelState &s = chan(Index, c);
        // (A test no run followed yet has nothing to end: its stop went out.)
        if (s.Run == RunPhase::Live || s.Run == RunPhase::Stopped)
            endRun(Index, c, lastRunVolt(Index, c));
    }
    return ended;
}
