#include "services/Timer.h"

#include "services/State.h"

namespace qx::Timer {

void TickOn(int Index, int chn) { TestSecs[Index][chn].run(); }

void TickOff(int Index, int chn) { TestSecs[Index][chn].stop(); }

void TickStart(int Index, int chn) { TotalSecs[Index][chn].run(); }

void TickStop(int Index, int chn) { TotalSecs[Index][chn].stop(); }

} // namespace qx::Timer
