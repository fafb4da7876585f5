/*
 * Holds the program's shared state: per-device tables indexed by device, per-channel tables
 * indexed by device and channel, scalar options, and the hidden DeviceState and ChannelState
 * arrays reached through dev and chan. saveSlot and restoreSlot move one device index's entries
 * across all of these as a SlotState. resetState returns everything to value-initialised entries,
 * then applies the start values, which also hold from program start.
 */
#include "services/State.h"

namespace qx {

DevTable<int32_t> PortHandle;
DevTable<int> DevType;
DevTable<int32_t> DevVer;
DevTable<float> MaxCur;
DevTable<float> MaxVol;
DevTable<float> MinCur;
DevTable<float> MinVol;
DevTable<int> VolScale;
DevTable<int> CurScale;
DevTable<int> PwrScale;
DevTable<int> LastDisMode;
DevTable<int> LastChgMode;
DevTable<bool> CvFlag;

ChnTable<bool> Running;
ChnTable<SecondsCounter> TestSecs;
ChnTable<SecondsCounter> TotalSecs;
ChnTable<int32_t> RunStartPt;

int CurDev = 0;
int DevCount = 0;
bool DlgDone = false;
bool AdjOpen = false;
bool MeterOpen = false;
bool UsbOpen = false;
float ResVolt = 0;
int LangTrad = 0;
QString IniFile;
bool OptSave = false;
bool OptHide = false;
bool OptMsg = false;
bool OptDisp = false;
bool OptCsv = false;
int OptCsvT = 0;
int OptSla = 0;
int OptScale = 0;
int OptSah = 0;
int OptSwh = 0;
bool OptXTime = false;

namespace {
DevTable<DeviceState> devices;
ChnTable<ChannelState> channels;

// Assigns a value-initialised T to each entry: numbers read 0, flags false, and SecondsCounter
// entries stand at 0 with a 1000 ms second.
template <class T>
void clear(DevTable<T> &t)
{
    for (auto &v : t)
        v = T{};
}

template <class T>
void clear(ChnTable<T> &t)
{
    for (auto &row : t)
        for (auto &v : row)
            v = T{};
}
} // namespace

// i and c index the arrays directly, so they must lie inside them.
DeviceState &dev(int i) { return devices[i]; }
ChannelState &chan(int i, int c) { return channels[i][c]; }

// Only the per-run fields listed here go back to their start. Others, such as Mode, keep their
// values, and the Running and counter tables are not touched. LastLineSecs becomes -1, not 0.
void resetRun(ChannelState &c)
{
    c.Cap = 0;
    c.Energy = 0;
    c.VolSum = 0;
    c.CapSecs = 0;
    c.CapOffset = 0;
    c.CapBase = 0;
    c.CapResume = false;
    c.CapFloor = 0;
    c.RunVolText.clear();
    c.MinutesSent = 0;
    c.BakName.clear();
    c.LoggedSettings.reset();
    c.LogEnded = false;
    c.LogSeconds = false;
    c.LastLineSecs = -1;
    c.StopUnanswered = false;
    c.ContinueAsked = false;
    c.IdleSinceContinue = 0;
    c.Counted = false;
    c.EndVolText.clear();
    c.Run = RunPhase::None;
    c.Ran.reset();
    c.RanText.clear();
}

// Copies device i's entry from every table, each channel 0 to ChnSlots-1, and the device's state.
// restoreSlot writes the same members back, so the two must list the same fields.
SlotState saveSlot(int i)
{
    SlotState s;
    s.portHandle = PortHandle[i];
    s.devType = DevType[i];
    s.devVer = DevVer[i];
    s.maxCur = MaxCur[i];
    s.maxVol = MaxVol[i];
    s.minCur = MinCur[i];
    s.minVol = MinVol[i];
    s.volScale = VolScale[i];
    s.curScale = CurScale[i];
    s.pwrScale = PwrScale[i];
    s.lastDisMode = LastDisMode[i];
    s.lastChgMode = LastChgMode[i];
    s.cvFlag = CvFlag[i];
    for (int c = 0; c < ChnSlots; ++c) {
        const auto k = std::size_t(c);
        s.running[k] = Running[i][c];
        s.testSecs[k] = TestSecs[i][c];
        s.totalSecs[k] = TotalSecs[i][c];
        s.runStartPt[k] = RunStartPt[i][c];
        s.channels[k] = chan(i, c);
    }
    s.device = dev(i);
    return s;
}

void restoreSlot(int i, const SlotState &s)
{
    PortHandle[i] = s.portHandle;
    DevType[i] = s.devType;
    DevVer[i] = s.devVer;
    MaxCur[i] = s.maxCur;
    MaxVol[i] = s.maxVol;
    MinCur[i] = s.minCur;
    MinVol[i] = s.minVol;
    VolScale[i] = s.volScale;
    CurScale[i] = s.curScale;
    PwrScale[i] = s.pwrScale;
    LastDisMode[i] = s.lastDisMode;
    LastChgMode[i] = s.lastChgMode;
    CvFlag[i] = s.cvFlag;
    for (int c = 0; c < ChnSlots; ++c) {
        const auto k = std::size_t(c);
        Running[i][c] = s.running[k];
        TestSecs[i][c] = s.testSecs[k];
        TotalSecs[i][c] = s.totalSecs[k];
        RunStartPt[i][c] = s.runStartPt[k];
        chan(i, c) = s.channels[k];
    }
    dev(i) = s.device;
}

// After every table and option is cleared, device 0's limits and scales are put back, so a reset
// leaves the state as at program start.
void resetState()
{
    clear(PortHandle);
    clear(DevType);
    clear(DevVer);
    clear(MaxCur);
    clear(MaxVol);
    clear(MinCur);
    clear(MinVol);
    clear(VolScale);
    clear(CurScale);
    clear(PwrScale);
    clear(LastDisMode);
    clear(LastChgMode);
    clear(CvFlag);

    clear(Running);
    clear(TestSecs);
    clear(TotalSecs);
    clear(RunStartPt);

    CurDev = 0;
    DevCount = 0;
    DlgDone = false;
    AdjOpen = false;
    MeterOpen = false;
    UsbOpen = false;
    ResVolt = 0;
    LangTrad = 0;
    IniFile.clear();
    OptSave = OptHide = OptMsg = OptDisp = OptCsv = OptXTime = false;
    OptCsvT = OptSla = OptScale = OptSah = OptSwh = 0;

    clear(devices);
    clear(channels);
    applyStartValues();
}

// Device 0 gets limits of 10 current and 60 voltage with scales of 100, and DevCount becomes 1.
// This also runs during this file's static initialisation, after the tables, since they are
// defined earlier in the same file.
void applyStartValues()
{
    MaxCur[0] = 10.0f;
    MaxVol[0] = 60.0f;
    CurScale[0] = 100;
    VolScale[0] = 100;
    ResVolt = 0;
    DevCount = 1;
    CurDev = 0;
    DeviceState &d = dev(0);
    d.PlotVMax = d.PlotVMin = d.PlotIMax = d.PlotIMin = 0;
    d.CurveMaxT = 0;
    chan(0, 0).Mode = 0;
}

namespace {
// The tables hold their program-start values from the beginning.
[[maybe_unused]] const bool startValuesApplied = (applyStartValues(), true);
} // namespace

} // namespace qx
