// The panel's display and curve ticks of a channel (about once a second, on
// the user-interface thread): the run time readout, the elapsed-minutes
// frame of one-channel devices, and the device's curve time. The times they
// show are read from the seconds counters, not counted by the ticks.
#include "mainwin/frmMain.h"

#include "services/State.h"
#include "panel/DevCtrl.h"
#include "platform/Numbers.h"

#include <exception>

void frmMain::DevCtrl_TmrShowOn(int Index, int chn)
{
    using namespace qx;
    try {
        const int32_t T = TestSecs[Index][chn].load();
        const QString text = num::format(double(T / 3600), u"00") + QLatin1Char(':') +
                             num::format(double(T % 3600 / 60), u"00") + QLatin1Char(':') +
                             num::format(double(T % 60), u"00");
        ::DevCtrl &p = DevCtrl(Index);
        p.set_tTime(chn, text);
        // Two-channel devices never get the minutes; the last goes at 65520 s.
        // Each minute the run passes goes once, at the first tick that finds
        // it passed: ticks come about once a second, not on the run's
        // seconds, so one may come late or twice within a second, or miss
        // one. A run's time that jumped over several (a program held back)
        // sends the minute it is in, the others being past.
        ChannelState &c = chan(Index, chn);
        const int32_t minutes = T / 60;
        if (!p.Dev2S() && T < 65530 && minutes > c.MinutesSent && SendTime(Index, chn, minutes))
            c.MinutesSent = minutes;
    } catch (const std::exception &e) {
        ErrLog(QStringLiteral("ErrTmrShow"), QString::fromUtf8(e.what()));
    }
}

void frmMain::DevCtrl_TmrCurveOn(int Index, int chn)
{
    qx::DeviceState &d = qx::dev(Index);
    const int32_t t = qx::TotalSecs[Index][chn].load();
    if (d.CurveMaxT < t)
        d.CurveMaxT = t;
}
