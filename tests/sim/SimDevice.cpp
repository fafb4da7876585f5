/*
 * Simulates a device's channels without any I/O. handle decodes each command into channel state
 * and pending starts, advance moves simulated time forward in slices of at most one second, and
 * step turns each channel's mode and set values into current, voltage, counts and end conditions.
 * tickFrames and frameOf then encode the state into the frames of one report tick. Two flags link
 * the steps: endFrame from endTest marks the one idle frame that carries the count, and
 * pendingParams from a connect makes the next frames parameter frames.
 */
#include "SimDevice.h"

#include <algorithm>
#include <cmath>

namespace qx::sim {

using namespace Frames;

namespace {

// Discharge and charge modes drive the battery, while Meter modes only measure.
enum class Kind { Discharge, Charge, Meter };

// Goes by the prefix alone: "D-" is Discharge, "C-" is Charge, and any other text, including an
// empty one, is Meter.
Kind kindOf(const std::string &mode)
{
    if (mode.rfind("D-", 0) == 0)
        return Kind::Discharge;
    if (mode.rfind("C-", 0) == 0)
        return Kind::Charge;
    return Kind::Meter;
}

// Rounds to the nearest whole number and clamps it to 0..MaxPair, so negative or oversized
// readings never wrap in a frame pair.
int32_t clampPair(double v) { return int32_t(std::clamp(std::lrint(v), 0L, long(MaxPair))); }

constexpr double UsbLineVolts = 0.6; // D+ and D- of the simulated USB source

} // namespace

// Example: b[0] = 81 gives op 1, and its high nibble 5 gives chn 0 and mode 5.
SimCommand SimCommand::fromBytes(const std::array<uint8_t, 8> &b)
{
    SimCommand c;
    c.commandByte = b[0];
    c.op = b[0] % 16;
    c.chn = (b[0] / 16) / 10;
    c.mode = (b[0] / 16) % 10;
    std::copy(b.begin() + 1, b.begin() + 7, c.d.begin());
    c.checksum = b[7];
    CmdBuf buf{};
    // The checksum is compared with ChkXor over the seven bytes before it, copied into the buffer
    // from offset 2.
    std::copy(b.begin(), b.end() - 1, buf.begin() + 2);
    const bool small = std::all_of(b.begin(), b.end(), [](uint8_t v) { return v < ByteLimit; });
    c.valid = small && ChkXor(buf) == c.checksum;
    return c;
}

double Battery::ocv() const { return cells * (vEmpty + (vFull - vEmpty) * std::clamp(soc, 0.0, 1.0)); }

// Below RangeMid millivolts the code is the millivolts; above, it is RangeMid plus centivolts,
// capped at MaxPair.
int32_t encodeVoltage(double v)
{
    const long mv = std::lrint(std::max(v, 0.0) * 1000);
    if (mv < RangeMid)
        return int32_t(mv);
    return std::min<int32_t>(MaxPair, RangeMid + int32_t(std::lrint(v * 100)));
}

// Three ranges: mAh below RangeMid, then RangeMid plus cAh below RangeHigh, then RangeHigh plus
// tenths of an Ah, capped at MaxPair.
int32_t encodeCapacity(double ah)
{
    const long mah = std::lrint(std::max(ah, 0.0) * 1000);
    if (mah < RangeMid)
        return int32_t(mah);
    const long cah = std::lrint(ah * 100);
    if (RangeMid + cah < RangeHigh)
        return RangeMid + int32_t(cah);
    return std::min<int32_t>(MaxPair, RangeHigh + int32_t(std::lrint(ah * 10)));
}

SimDevice::SimDevice(int type, int firmware) : model_(simModel(type, firmware))
{
    for (SimChannel &c : ch_) {
        // Until a start arrives, each channel holds a set value of 1 A and a limit of 3 V in the
        // model's raw units.
        c.setVal = clampPair(1.0 * model_.curScale);
        c.setLmt = clampPair(3.0 * model_.volScale);
        c.volts = sourceOcv(c);
    }
}

double SimDevice::sourceOcv(const SimChannel &c) const { return model_.usb ? usbVolts_ : c.battery.ocv(); }

void SimDevice::handle(const SimCommand &cmd)
{
    // Commands for a channel the model lacks are dropped along with invalid ones, so ch_ is never
    // indexed past the model's channels.
    if (!cmd.valid || cmd.chn >= model_.channels())
        return;
    SimChannel &c = ch_[cmd.chn];
    switch (cmd.op) {
    case OpConnect:
        connected_ = true;
        for (SimChannel &x : ch_)
            x.pendingParams = paramFrames_;
        break;
    case OpDisconnect:
        connected_ = false;
        break;
    case OpStart:
        // A delayed start replaces any start still pending on that channel.
        if (startDelay_ > 0)
            delayed_[size_t(cmd.chn)] = DelayedStart{cmd, startDelay_};
        else
            startTest(c, cmd, true);
        break;
    case OpContinue:
        startTest(c, cmd, false);
        break;
    case OpStop:
        delayed_[size_t(cmd.chn)].reset();
        if (c.running)
            endTest(c, "stop");
        break;
    case OpAdjust: {
        // A bare request has d1..d5 all zero. Codes 17..19 fall in the checked range but change
        // nothing and do not touch the set values either.
        const bool bare = std::all_of(cmd.d.begin(), cmd.d.begin() + 5, [](uint8_t v) { return v == 0; });
        const int req = cmd.d[5];
        if (bare && req >= 10 && req <= 21) {
            static const double fixed[] = {5.0, 9.0, 12.0, 20.0, 5.0};
            // Codes 10..14 pick a fixed voltage (12 gives 12.0 V). 15 and 21 raise it by 0.2 V and
            // 1 V up to 20 V; 16 and 20 lower it likewise down to 3.6 V.
            if (req <= 14)
                usbVolts_ = fixed[req - 10];
            else if (req == 15 || req == 21)
                usbVolts_ = std::min(20.0, usbVolts_ + (req == 15 ? 0.2 : 1.0));
            else if (req == 16 || req == 20)
                usbVolts_ = std::max(3.6, usbVolts_ - (req == 16 ? 0.2 : 1.0));
            break;
        }
        // Adjust changes the set values without restarting the test or clearing its counts.
        c.setVal = cmd.pair(1);
        c.setLmt = cmd.pair(3);
        c.setTim = cmd.pair(5);
        break;
    }
    case OpResTest:
        if (!c.running) {
            // Example: pair 500 with curScale 1000 is 500 mA; at 0.05 Ω and one cell the reading
            // is 0.5 × 0.05 = 0.025 V, shown for the next 8 idle frames.
            const double mA = cmd.pair(1) * (model_.curScale == 100 ? 10.0 : 1.0);
            c.resVolts = mA / 1000.0 * c.battery.rOhm * c.battery.cells;
            c.resFrames = 8;
        }
        break;
    case OpMinutes:
        c.minutes = cmd.pair(1);
        break;
    default: // calibration and unknown operations are only recorded
        break;
    }
}

void SimDevice::startTest(SimChannel &c, const SimCommand &cmd, bool fresh)
{
    // A mode the model lacks leaves the channel as it was, whether running or idle.
    if (cmd.mode >= int(model_.modes.size()))
        return;
    if (!fresh && countsAgain_ && !c.running)
        fresh = true;
    c.mode = cmd.mode;
    c.setVal = cmd.pair(1);
    c.setLmt = cmd.pair(3);
    c.setTim = cmd.pair(5);
    c.running = true;
    c.endFrame = false;
    c.endReason.clear();
    c.resFrames = 0;
    if (fresh) {
        c.capacityAh = 0;
        c.energyWh = 0;
        c.testSecs = 0;
    }
    // A test whose end has come already (a cell at its cut-off, its time
    // up) ends at once: its first frame is the one that ends it.
    step(c, 0);
}

void SimDevice::endTest(SimChannel &c, const char *reason)
{
    c.running = false;
    c.endFrame = true;
    c.endReason = reason;
    c.amps = 0;
    c.volts = sourceOcv(c);
}

// A non-finite or non-positive dt does nothing. Example: dt 2.5 runs slices of 1, 1 and 0.5 s, so
// end conditions are checked at least once per simulated second.
void SimDevice::advance(double dt)
{
    if (!std::isfinite(dt))
        return;
    while (dt > 1e-9) {
        const double h = std::min(dt, 1.0);
        for (int i = 0; i < model_.channels(); ++i) {
            std::optional<DelayedStart> &d = delayed_[size_t(i)];
            // A delayed start that comes due begins before that channel's step, so the rest of the
            // same slice already counts toward the test.
            if (d && (d->left -= h) <= 1e-9) {
                const SimCommand cmd = d->cmd;
                d.reset();
                startTest(ch_[i], cmd, true);
            }
            step(ch_[i], h);
        }
        dt -= h;
    }
}

void SimDevice::step(SimChannel &c, double dt)
{
    const double ocv = sourceOcv(c);
    // Temperature relaxes toward 25 + 3 °C per ampere with a 60 s time constant; a slice of 60 s
    // or more jumps straight to the target.
    c.tempC += (25 + 3 * c.amps - c.tempC) * std::min(1.0, dt / 60);
    if (!c.running) {
        c.amps = 0;
        c.volts = ocv;
        return;
    }
    // A mode index out of range falls back to the model's first mode text.
    const std::string &text = c.mode < int(model_.modes.size()) ? model_.modes[c.mode] : model_.modes.front();
    const Kind kind = kindOf(text);
    const double r = model_.usb ? 0.1 : c.battery.rOhm * c.battery.cells;
    const double set = double(c.setVal) / model_.curScale;
    double amps = 0;
    if (model_.usb || text == "D-CC")
        amps = set;
    else if (text == "D-CP")
        amps = double(c.setVal) / model_.pwrScale / std::max(ocv, 0.1);
    else if (text == "D-CV")
        amps = ocv > set ? (ocv - set) / r : 0;
    else if (kind == Kind::Charge) {
        // Example for C-CV with a 2 A set value, r = 0.05 Ω and vcv = 4.2 V: at ocv 4.1 the full 2
        // A flows, while at ocv 4.15 it falls to (4.2 − 4.15) / 0.05 = 1 A.
        amps = set;
        const double vcv = double(c.setLmt) / model_.volScale;
        if (text == "C-CV" && ocv + amps * r > vcv)
            amps = std::max(0.0, (vcv - ocv) / r);
    }
    amps = std::clamp(amps, 0.0, model_.maxCur);
    const bool charging = kind == Kind::Charge;
    c.amps = amps;
    c.volts = std::max(0.0, charging ? ocv + amps * r : ocv - amps * r);
    const double ah = amps * dt / 3600;
    c.capacityAh += ah;
    c.energyWh += c.volts * ah;
    c.testSecs += dt;
    if (!model_.usb && kind != Kind::Meter) {
        Battery &b = c.battery;
        b.soc = std::clamp(b.soc + (charging ? ah : -ah) / b.capacityAh, 0.0, 1.0);
    }

    const bool thirdIsCurrent = model_.thirdIsCurrent(c.mode);
    // The time limit applies only when the mode's third value is not a current; USB and Meter
    // modes end by time alone.
    if (!thirdIsCurrent && c.setTim > 0 && c.testSecs >= c.setTim * 60.0)
        return endTest(c, "time");
    if (model_.usb || kind == Kind::Meter)
        return;
    if (kind == Kind::Discharge) {
        const double cutoff = double(c.setLmt) / model_.volScale;
        if (cutoff > 0 && c.volts <= cutoff)
            return endTest(c, "cutoff");
        if (c.battery.soc <= 0)
            return endTest(c, "empty");
        return;
    }
    // Example: without a current third value and with a 2 A set value, C-CV ends below 0.1 A.
    const double cutI = thirdIsCurrent ? double(c.setTim) / model_.curScale : 0.05 * set;
    if (c.battery.soc >= 1 || (text == "C-CV" && amps < cutI))
        return endTest(c, "full");
}

void SimDevice::setJitter(double mV, double mA, unsigned seed)
{
    // Negative or non-finite widths become 0 (no jitter); they are stored in volts and amperes.
    jitterV_ = std::isfinite(mV) ? std::max(0.0, mV) / 1000 : 0;
    jitterA_ = std::isfinite(mA) ? std::max(0.0, mA) / 1000 : 0;
    jitterRng_.seed(seed);
}

Frames::DevFrame SimDevice::frame(int ch, bool parameter) const { return frameOf(channel(ch), ch, parameter); }

Frames::DevFrame SimDevice::frameOf(const SimChannel &c, int ch, bool parameter) const
{
    // Example: a running data frame in mode 2 has status 12, and an idle parameter frame in mode 2
    // has status 102.
    const int status = (parameter ? 100 : 0) + (c.running ? 10 : 0) + std::min(c.mode, 9);
    // Idle parameter frames carry the last count, which no run owns.
    const bool count = c.running || parameter || (c.endFrame && endCount_);
    int32_t capacity = count ? encodeCapacity(c.capacityAh) : 0;
    int32_t temp = clampPair(c.tempC * 10);
    if (model_.usb) {
        // The USB tester's capacity and temperature fields carry the simulated D+ and D− line
        // voltages, 600 mV each.
        capacity = clampPair(UsbLineVolts * 1000);
        temp = clampPair(UsbLineVolts * 1000);
    } else if (!c.running && c.resFrames > 0) {
        capacity = clampPair(c.resVolts * 1000);
    }
    std::array<int32_t, 7> pairs{clampPair(c.amps * model_.currentUnits()), encodeVoltage(c.volts), capacity, temp,
                                 c.setVal, c.setLmt, c.setTim};
    if (parameter) {
        // Parameter frames swap the three set fields for the firmware, the maximum voltage and the
        // maximum current in raw units.
        pairs[4] = clampPair(model_.firmware);
        pairs[5] = clampPair(model_.maxVol * model_.volScale);
        pairs[6] = clampPair(model_.maxCur * model_.curScale);
    }
    return deviceFrame(status, pairs, model_.type + 100 * ch);
}

std::vector<Frames::DevFrame> SimDevice::tickFrames()
{
    std::vector<DevFrame> out;
    if (!connected_) {
        // The frame that would have ended a test goes nowhere.
        for (SimChannel &c : ch_)
            c.endFrame = false;
        return out;
    }
    for (int ch = 0; ch < model_.channels(); ++ch) {
        SimChannel &c = ch_[ch];
        const bool param = c.pendingParams > 0;
        // Jitter goes only into data frames and works on a copy, so the simulated channel keeps
        // its exact values; current is only jittered while it flows.
        if (!param && (jitterV_ > 0 || jitterA_ > 0)) {
            std::uniform_real_distribution<double> spread(-1, 1);
            SimChannel read = c;
            read.volts = std::max(0.0, c.volts + jitterV_ * spread(jitterRng_));
            if (c.amps > 0)
                read.amps = std::max(0.0, c.amps + jitterA_ * spread(jitterRng_));
            out.push_back(frameOf(read, ch, false));
        } else {
            out.push_back(frame(ch, param));
        }
        if (param)
            --c.pendingParams;
        else if (!c.running)
            c.endFrame = false;
        // Only idle frames use up the resistance reading.
        if (!c.running && c.resFrames > 0)
            --c.resFrames;
    }
    return out;
}

} // namespace qx::sim
