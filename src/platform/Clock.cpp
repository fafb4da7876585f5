#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace qx {

namespace {

int64_t systemMs()
{
    timespec t{};
    if (::clock_gettime(CLOCK_BOOTTIME, &t) != 0)
        ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t ms(clockid_t id)
{
    timespec t{};
    if (::clock_gettime(id, &t) != 0)
        return 0;
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// What tests added; while held, the reading it stands at.
std::atomic<int64_t> added{0};
std::atomic<int64_t> jumped{0}; // what tests added to the running clock
std::atomic<bool> held{false};
std::atomic<int64_t> heldAt{0};

} // namespace

int64_t clockMs() { return held.load() ? heldAt.load() : systemMs() + added.load(); }

int64_t sleptMs()
{
    // The boot-time clock runs on in a suspend, the monotonic one does not.
    const int64_t mono = ms(CLOCK_MONOTONIC);
    const int64_t boot = ms(CLOCK_BOOTTIME);
    return std::max<int64_t>(0, boot - mono) + jumped.load();
}

namespace testclock {

void hold(bool on)
{
    if (on == held.load())
        return;
    if (on) {
        heldAt.store(systemMs() + added.load());
        held.store(true);
    } else {
        added.store(heldAt.load() - systemMs());
        held.store(false);
    }
}

void jump(int64_t ms)
{
    if (ms <= 0)
        return;
    if (held.load()) {
        heldAt.fetch_add(ms);
    } else {
        added.fetch_add(ms);
        jumped.fetch_add(ms);
    }
}

void sleep(int64_t ms)
{
    if (ms <= 0)
        return;
    if (held.load())
        heldAt.fetch_add(ms);
    else
        added.fetch_add(ms);
    jumped.fetch_add(ms);
}

} // namespace testclock

} // namespace qx
