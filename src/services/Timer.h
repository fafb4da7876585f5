#pragma once
// The seconds counters of a channel run and stand: TestSecs while the
// channel's test counts, TotalSecs while its curve records. Both read the
// program's clock (services/SecondsCounter), so nothing ticks: a run's
// seconds are the clock's time since it started and what it carried. Each
// call does nothing when the counter already runs, or already stands.
// User-interface thread only.

namespace qx::Timer {

// TestSecs counts on from what it reads / stands.
void RunTestSecs(int Index, int chn);
void StandTestSecs(int Index, int chn);
// TotalSecs counts on from what it reads / stands.
void RunCurveSecs(int Index, int chn);
void StandCurveSecs(int Index, int chn);

} // namespace qx::Timer
