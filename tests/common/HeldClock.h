#pragma once
// The program's clock (platform/Clock.h) held still for the life of the
// object: the program's seconds then move only when the test moves them
// (jump), so a test of what happens at a given second races nothing. At
// the end the clock runs again from where it stood.
//
//   test::HeldClock clock;        // a test's or fixture's member
//   clock.jump(15 * secondMs());  // fifteen of the program's seconds pass
#include "platform/Clock.h"

#include <cstdint>

namespace qx::test {

class HeldClock {
public:
    HeldClock() { testclock::hold(true); }
    ~HeldClock() { testclock::hold(false); }
    HeldClock(const HeldClock &) = delete;
    HeldClock &operator=(const HeldClock &) = delete;
    void jump(int64_t ms) { testclock::jump(ms); }
    // The machine sleeps ms: the clock jumps as far.
    void sleep(int64_t ms) { testclock::sleep(ms); }
    int64_t now() const { return clockMs(); }
};

} // namespace qx::test
