#pragma once
// A run's seconds read from the program's clock (platform/Clock.h), not
// counted from ticks: what the counter was set to, plus, while it runs, the
// clock's time since it was set or started. A program held back (stopped,
// busy, a machine that slept) therefore loses none of the device's time, and
// a reading is placed at the second it was taken, however late it is
// processed (at()).
//
// The counter's second is the program's second (platform/Second.h) when it
// was set or started; a counter keeps it while it runs. Used on the
// user-interface thread only.
#include <cstdint>

namespace qx {

class SecondsCounter {
public:
    // Whole seconds now, or at clock time ms (a reading's). A running
    // counter read at a time before it was set or started reads what it was
    // set to; a standing one reads what it stands at.
    int32_t load() const;
    int32_t at(int64_t ms) const;
    // The same with the part of a second.
    double secondsAt(int64_t ms) const;
    // Reads secs from now on, counting on from there while it runs.
    void store(int32_t secs);
    // The same with a part of a second: a run resumed at a time known to a
    // fraction.
    void storeExact(double secs);
    // Reads secs at clock time ms (a moment past: a run resumed as of a
    // reading that waited) and runs on from there, so that readings taken
    // since read their own seconds.
    void runFrom(double secs, int64_t ms);
    // Counts on from what it reads (nothing when it runs already) / stands
    // at what it reads (nothing when it stands).
    void run();
    void stop();
    bool running() const { return running_; }

private:
    double base_ = 0;        // s it read when set or started
    int64_t from_ = 0;       // clock ms it was set or started at
    int secondMs_ = 1000;    // the length of its second
    bool running_ = false;
};

} // namespace qx
