// A channel's run log read back on a thread of its own (RunLogLoad), for a
// take-over of a test the device runs (phase TakingOver: the channel's
// frames wait with their times until the log is read, then are taken in
// their order) and for the user's Continue (phase Continuing: nothing goes
// to the device until the log is read). The window answers meanwhile. What
// each phase does with frames and commands: frmMainRunPhase.cpp.
#include "mainwin/frmMain.h"

#include "link/Frames.h"
#include "link/ModelTable.h"
#include "panel/DevCtrl.h"
#include "platform/Clock.h"
#include "platform/Second.h"
#include "services/FrameDecode.h"
#include "services/RunLog.h"
#include "services/State.h"
#include "services/TakeOver.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <limits>

bool frmMain::takeOverFrame(int Index, int chn, const qx::Frames::DevBytes &b, const qx::Frames::FrameFields &f)
{
    using namespace qx;
    // It waits for a data frame: Continue carries the settings, and a
    // parameter frame (the first frames after a connect) holds the firmware
    // and the limits in their place. It waits for the model too: a
    // two-channel model whose channel 2 reported first has neither its mode
    // list nor its second channel's curves yet. A frame of channel 2 from a
    // one-channel device (a type byte spoilt on the way) has no run.
    if (f.kind != 0 || tmrConn(Index).isActive() || (chn != 0 && !DevCtrl(Index).Dev2S()))
        return false;
    // The result of the channel's last run is written first.
    waitResultSaved(Index, chn);
    ChannelState &c = chan(Index, chn);
    c.Mode = f.mode;
    takeSettings(c, f);
    ShowModeFields(Index, chn);
    const QString path = RunLogName(Index, chn) + QStringLiteral(".bak");
    const QFileInfo file(path);
    takeover::Facts facts;
    facts.usbTester = models::isUsbTester(DevType[Index]);
    facts.device = RunSettings{f.mode, f.setValue, f.limit, f.third};
    facts.count = Frames::rangeCapacity(f.capacity);
    facts.current = double(c.Cur);
    // The frame's own time: the run goes on (or begins) as of it.
    const int64_t atMs = readingMs(Index);
    if (!file.exists()) {
        takeOverAsNewRun(Index, chn, facts, atMs);
        return false;
    }
    // A device that ran on has counted the time from the log's last line
    // to the frame too; none when the clock says the log is from the future.
    const int64_t awayMs =
        std::clamp<qint64>(file.lastModified().msecsTo(QDateTime::currentDateTime()) - (clockMs() - atMs), 0,
                           qint64(std::numeric_limits<int32_t>::max() / 2) * secondMs());
    facts.awaySecs = (awayMs + secondMs() / 2) / secondMs();
    // The log's end decides first, as Start's does: a log it shows is not
    // this test's own is kept aside unread.
    const std::optional<runlog::Tail> tail = runlog::readTail(path);
    if (!tail)
        ErrLog(QStringLiteral("ErrCont"), path + QStringLiteral(": cannot be read"));
    else
        facts.log = tail->summary;
    if (!takeover::ownsLog(facts)) {
        takeOverAsNewRun(Index, chn, facts, atMs);
        return false;
    }
    // It may be: its points are read on a thread of their own, and the
    // channel's frames, this one first, wait for them.
    RunRead &read = runReads_.at(size_t(Index)).at(size_t(chn));
    read = RunRead{};
    read.frame = f;
    read.facts = facts;
    read.awayMs = awayMs;
    read.atMs = atMs;
    startRead(Index, chn, RunPhase::TakingOver, path);
    holdFrame(Index, chn, b);
    return true;
}

void frmMain::takeOverAsNewRun(int Index, int chn, const qx::takeover::Facts &facts, int64_t atMs)
{
    using namespace qx;
    // Another test (or none recorded): a run of its own, as Run begins one,
    // the device's count its capacity. The log it found is kept as it was,
    // ended or not. Its seconds count from the frame that began the
    // take-over, so the frames read with it or after it read their own.
    beginRun(Index, chn, voltageReadout(Index, chan(Index, chn).Vol), true);
    TestSecs[Index][chn].runFrom(0, atMs);
    if (!dev(Index).Chained)
        TotalSecs[Index][chn].runFrom(0, atMs);
    if (!facts.usbTester)
        chan(Index, chn).Cap = float(facts.count);
}

void frmMain::DevCtrl_ContClick(int Index, int chn)
{
    using namespace qx;
    // A frame of channel 2 from a one-channel device (a type byte spoilt on
    // the way) has no run, curves or boxes to continue.
    if (chn != 0 && !DevCtrl(Index).Dev2S())
        return;
    // A run going on is not continued over ("All Channel" continues the
    // other); a read under way is the Continue already.
    ChannelState &c = chan(Index, chn);
    if (runGoesOn(Index, chn) || c.Run == RunPhase::Continuing)
        return;
    // A run the user stopped ends first, with its records (its result
    // written and so told in the log); the Continue then goes on with its
    // log.
    endStoppedRun(Index, chn);
    waitResultSaved(Index, chn);
    if (runGoesOn(Index, chn) || c.Run != RunPhase::None)
        return; // a test begun on the device meanwhile
    const QString path = RunLogName(Index, chn) + QStringLiteral(".bak");
    if (!QFileInfo::exists(path))
        return;
    runReads_.at(size_t(Index)).at(size_t(chn)) = RunRead{};
    startRead(Index, chn, RunPhase::Continuing, path);
    SetRunState(Index);
}

void frmMain::startRead(int Index, int chn, qx::RunPhase phase, const QString &path)
{
    using namespace qx;
    chan(Index, chn).Run = phase;
    RunRead &read = runReads_.at(size_t(Index)).at(size_t(chn));
    tellRunRecord(Index, chn, QStringLiteral("Reading its log"), QDir::toNativeSeparators(path));
    read.load = std::make_unique<RunLogLoad>(
        path, CurScale[Index] == 100 ? 2 : 3, this,
        [this, Index, chn](std::optional<LoadedRun> run) { runLogRead(Index, chn, std::move(run)); });
}

void frmMain::endRead(int Index, int chn)
{
    // A load under way is told on line 5 + chn.
    RunRead &read = runReads_.at(size_t(Index)).at(size_t(chn));
    if (read.load) {
        read.load.reset();
        tellRunRecord(Index, chn, QString());
    }
    // A wait for the read (finishReads) looks again.
    endWaits();
}

void frmMain::runLogRead(int Index, int chn, std::optional<qx::LoadedRun> run)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    const RunPhase phase = c.Run;
    endRead(Index, chn);
    const QString path = RunLogName(Index, chn) + QStringLiteral(".bak");
    const bool read = noteRunLogRead(path, run);
    if (phase == RunPhase::Continuing) {
        c.Run = RunPhase::None;
        // The device's answer decides whether the run goes on.
        if (read && resumeRun(Index, chn, std::move(*run), 0, clockMs(), Resume::Continue))
            awaitContinueAnswer(Index, chn);
        SetRunState(Index);
        return;
    }
    if (phase != RunPhase::TakingOver)
        return;
    RunRead &r = runReads_.at(size_t(Index)).at(size_t(chn));
    // The whole log decides now (what its tail did not hold: earlier
    // settings, its whole charge).
    takeover::Facts facts = r.facts;
    facts.log.reset();
    if (read)
        facts.log = run->summary;
    c.Run = RunPhase::None;
    // A take-over the user stopped meanwhile sends no Continue: the device
    // has been told to stop.
    const Resume by = r.stopAsked ? Resume::StoppedTakeOver : Resume::TakeOver;
    const bool own = takeover::ownsLog(facts) && resumeRun(Index, chn, std::move(*run), r.awayMs, r.atMs, by);
    if (!own) {
        // As of the frame that began the take-over.
        c.Vol = float(r.frame.volts());
        takeOverAsNewRun(Index, chn, facts, r.atMs);
    }
    if (r.stopAsked)
        c.Run = RunPhase::Stopped;
    // The frames that waited, the take-over's first, in their order, at
    // their own times.
    std::vector<HeldFrame> held;
    held.swap(r.held);
    takeHeldFrames(Index, chn, held);
    SetRunState(Index);
}

void frmMain::holdFrame(int Index, int chn, const qx::Frames::DevBytes &b)
{
    const LinkWatch &w = link_.at(size_t(Index));
    runReads_.at(size_t(Index)).at(size_t(chn)).held.push_back({b, readingMs(Index), w.frameStale});
}

void frmMain::takeHeldFrames(int Index, int chn, const std::vector<HeldFrame> &held)
{
    using namespace qx;
    // A frame may end the link, and the rest with it.
    LinkWatch &w = link_.at(size_t(Index));
    const int32_t h = PortHandle[Index];
    for (const HeldFrame &frame : held) {
        if (PortHandle[Index] != h)
            break;
        w.frameMs = frame.ms;
        w.frameStale = frame.stale;
        try {
            if (frame.bytes[0] / 100 == 1)
                ParamFrame(Index, chn, frame.bytes);
            dataFrame(Index, chn, frame.bytes);
        } catch (const std::exception &e) {
            ErrLog(QStringLiteral("ErrComm"), QString::fromUtf8(e.what()));
        }
        w.frameMs = 0;
        w.frameStale = false;
    }
}

bool frmMain::readingRunLog(int Index) const
{
    for (const RunRead &read : runReads_.at(size_t(Index)))
        if (read.load)
            return true;
    return false;
}

void frmMain::callOffRead(int Index, int chn)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    if (c.Run == RunPhase::TakingOver || c.Run == RunPhase::Continuing)
        c.Run = RunPhase::None;
    endRead(Index, chn);
    runReads_.at(size_t(Index)).at(size_t(chn)).held.clear();
}

void frmMain::callOffReads(int Index)
{
    for (int c = 0; c < qx::ChnSlots; ++c)
        callOffRead(Index, c);
}

void frmMain::endWaits()
{
    for (QEventLoop *wait : waits_)
        wait->quit();
}

void frmMain::waitWhile(const std::function<bool()> &pending)
{
    // The event loop runs meanwhile (every other tab goes on); endWaits
    // makes it look again.
    while (pending()) {
        QEventLoop wait;
        waits_.push_back(&wait);
        wait.exec();
        waits_.erase(std::find(waits_.begin(), waits_.end(), &wait));
    }
}

void frmMain::waitResultSaved(int Index, int chn)
{
    waitWhile([&] { return resultSaving_.at(size_t(Index)).at(size_t(chn)) > 0; });
}

void frmMain::finishReads(int Index, std::array<bool, 2> which)
{
    using namespace qx;
    const auto reading = [&] {
        for (int c = 0; c < ChnSlots; ++c)
            if (which.at(size_t(c)) && chan(Index, c).Run == RunPhase::TakingOver &&
                runReads_.at(size_t(Index)).at(size_t(c)).load)
                return true;
        return false;
    };
    // The event loop runs: the read's end comes through it (and every
    // other tab goes on). A read that ends any way quits the wait.
    waitWhile(reading);
}
