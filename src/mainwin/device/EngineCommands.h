#pragma once
// The panel's Start and Stop commands as the test engines give them, for a
// device and channel: true when the command's frame went out.
#include "mainwin/frmMain.h"

namespace qx::engine {

// again: a start repeated because the device has not taken the last one.
inline bool runCommand(frmMain &w, int Index, int chn, bool again = false)
{
    return w.DevCtrl_RunClick(Index, chn, again);
}

inline bool stopCommand(frmMain &w, int Index, int chn) { return w.DevCtrl_StopClick(Index, chn); }

} // namespace qx::engine
