#pragma once
// The clock the program's seconds are read from: milliseconds since an
// arbitrary start, on the system's clock that runs on while the machine is
// suspended (CLOCK_BOOTTIME), never stepped by a change of the date and
// time. A device runs on while the computer sleeps or the program is held
// (stopped, swapped out, busy), so a run's time read from this clock stays
// the device's time across either.
//
// Tests move it: hold() stops it where it stands (the program's time then
// moves only by jump()), jump() puts it ahead at once, as a machine that
// slept does. Both are for tests only; the program never calls them.
#include <cstdint>

namespace qx {

int64_t clockMs();
// Milliseconds the clock has run on while nothing of the machine ran (it
// was suspended) since an arbitrary start: the amount clockMs() jumped by
// at a wake-up. Never goes back.
int64_t sleptMs();

namespace testclock {
// The clock stands still from now (on) or runs again from where it stood
// (off); its readings never go back.
void hold(bool on);
// The clock reads ms more from now on; a jump of the running clock (not
// held) is a machine that slept that long (sleptMs).
void jump(int64_t ms);
// A machine that slept ms, held or not: the clock reads ms more and
// sleptMs() as much more.
void sleep(int64_t ms);
} // namespace testclock

} // namespace qx
