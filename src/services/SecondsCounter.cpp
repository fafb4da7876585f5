/*
 * Reads base_ plus, while running, the clock milliseconds since from_ divided by secondMs_. store,
 * storeExact, runFrom, run and stop each reset these three fields. run and stop first fold the
 * time elapsed so far into base_, so the count goes on from where it stood without a jump.
 */
#include "services/SecondsCounter.h"

#include "platform/Clock.h"
#include "platform/Second.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx {

double SecondsCounter::secondsAt(int64_t ms) const
{
    return running_ ? base_ + double(std::max<int64_t>(ms - from_, 0)) / secondMs_ : base_;
}

int32_t SecondsCounter::at(int64_t ms) const
{
    const double s = std::floor(secondsAt(ms));
    // Floored, then clamped into int32_t: base 10 s, running, read 2500 ms after from_ with a 1000
    // ms second gives 12.5, then 12; a negative count reads 0.
    return int32_t(std::clamp(s, 0.0, double(std::numeric_limits<int32_t>::max())));
}

int32_t SecondsCounter::load() const { return at(clockMs()); }

void SecondsCounter::store(int32_t secs) { storeExact(double(secs)); }

// running_ is left as it was, so a running counter counts on from secs and a standing one stays at
// secs.
void SecondsCounter::storeExact(double secs)
{
    base_ = secs;
    from_ = clockMs();
    secondMs_ = secondMs();
}

void SecondsCounter::runFrom(double secs, int64_t ms)
{
    base_ = secs;
    from_ = ms;
    secondMs_ = secondMs();
    running_ = true;
}

void SecondsCounter::run()
{
    if (running_)
        return;
    const int64_t now = clockMs();
    base_ = secondsAt(now);
    from_ = now;
    secondMs_ = secondMs();
    running_ = true;
}

void SecondsCounter::stop()
{
    if (!running_)
        return;
    const int64_t now = clockMs();
    base_ = secondsAt(now);
    from_ = now;
    running_ = false;
}

} // namespace qx
