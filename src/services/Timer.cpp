/*
 * Starts and stops the two per-channel seconds counters in the shared tables, addressed by device
 * slot and channel.
 */
#include "services/Timer.h"

#include "services/State.h"

namespace qx::Timer {

// A slot outside 0 to 10 or a channel outside 0 and 1 throws QxError(ErrSubscript) from the table.
void RunTestSecs(int Index, int chn) { TestSecs[Index][chn].run(); }

void StandTestSecs(int Index, int chn) { TestSecs[Index][chn].stop(); }

void RunCurveSecs(int Index, int chn) { TotalSecs[Index][chn].run(); }

void StandCurveSecs(int Index, int chn) { TotalSecs[Index][chn].stop(); }

} // namespace qx::Timer
