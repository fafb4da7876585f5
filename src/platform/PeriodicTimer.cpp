/*
 * Runs every periodic timer on one worker thread, started by the first start() call. start(),
 * kill() and running() share a map of entries keyed by id under one mutex. The worker sleeps until
 * the earliest due entry, moves that entry's due time on by one period, and calls its callback
 * with the mutex released. kill() removes the entry and, unless called on the worker, waits until
 * that timer's callback is no longer running.
 */
#include "platform/PeriodicTimer.h"
#include "platform/Guard.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace qx {

namespace {

using Clock = std::chrono::steady_clock;

// The first tick at least one period after `from` on the timer thread's grid
// for that period: the times that are a whole number of periods on the
// clock. Timers of one period (or of periods that divide each other) then
// come due together and take one wake-up between them, however far apart
// they started.
Clock::time_point onGrid(Clock::time_point from, Clock::duration period)
{
    // Example: a 100 ms period with from + period at 1234 ms on the clock gives late 34, so the
    // result is 1300 ms. A negative time before the epoch gives a negative remainder, which adding
    // one period corrects.
    const Clock::duration earliest = (from + period).time_since_epoch();
    Clock::duration late = earliest % period;
    if (late < Clock::duration::zero())
        late += period;
    return late == Clock::duration::zero() ? from + period : from + period + (period - late);
}

struct Entry {
    Clock::duration period;
    Clock::time_point due;
    PeriodicProc proc;
    intptr_t user;
};

class TimerThread {
public:
    ~TimerThread()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
            timers_.clear();
        }
        wake_.notify_all();
        if (worker_.joinable())
            worker_.join();
    }

    int32_t start(int periodMs, PeriodicProc proc, intptr_t user)
    {
        if (periodMs <= 0 || !proc)
            return 0;
        std::lock_guard lock(m_);
        // Once the destructor has set stop_, no new timer is added and no worker is started.
        if (stop_)
            return 0;
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
        int32_t id = nextId();
        const auto period = std::chrono::milliseconds(periodMs);
        timers_[id] = Entry{period, onGrid(Clock::now(), period), proc, user};
        wake_.notify_all();
        return id;
    }

    bool kill(int32_t id)
    {
        std::unique_lock lock(m_);
        if (timers_.erase(id) == 0)
            return false;
        wake_.notify_all();
        // The worker waiting here would never return, because only the worker clears running_.
        if (std::this_thread::get_id() != worker_.get_id())
            idle_.wait(lock, [&] { return running_ != id; });
        return true;
    }

    bool running(int32_t id)
    {
        std::lock_guard lock(m_);
        return timers_.count(id) != 0;
    }

private:
    int32_t nextId()
    {
        do {
            // Wraps from INT32_MAX to 1, so 0 is never handed out, and skips ids still in use.
            last_ = last_ == INT32_MAX ? 1 : last_ + 1;
        } while (timers_.count(last_));
        return last_;
    }

    void run()
    {
        std::unique_lock lock(m_);
        while (!stop_) {
            if (timers_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto next = timers_.begin();
            // Linear scan for the earliest due time; on a tie the lowest id wins, since the map is
            // ordered by id.
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->second.due < next->second.due)
                    next = it;
            const auto now = Clock::now();
            if (now < next->second.due) {
                const Clock::time_point due = next->second.due; // the entry may go while waiting
                // Loops back after waking, because start() or kill() may have changed the map
                // meanwhile.
                wake_.wait_until(lock, due);
                continue;
            }
            const int32_t id = next->first;
            Entry &e = next->second;
            e.due += e.period;
            // Example: with a 100 ms period, being more than 1000 ms behind skips the missed ticks
            // rather than firing each one.
            if (now - e.due > 10 * e.period)
                e.due = onGrid(now, e.period); // far behind (suspended machine): no burst of ticks
            const PeriodicProc proc = e.proc;
            const intptr_t user = e.user;
            // Set before unlocking so that kill() can tell this callback is in progress.
            running_ = id;
            // The callback runs unlocked, so it may call start() or kill() itself.
            lock.unlock();
            try {
                proc(id, user);
            } catch (const std::exception &ex) {
                reportUnhandled(QStringLiteral("ErrTimerProc"), QString::fromUtf8(ex.what()));
            } catch (...) {
                reportUnhandled(QStringLiteral("ErrTimerProc"), QStringLiteral("unknown error"));
            }
            lock.lock();
            running_ = 0;
            idle_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<int32_t, Entry> timers_;
    std::thread worker_;
    int32_t running_ = 0;
    int32_t last_ = 0;
    bool stop_ = false;
};

TimerThread &timerThread()
{
    // Built on first use; its destructor at program exit stops and joins the worker.
    static TimerThread t;
    return t;
}

} // namespace

int32_t startPeriodic(int periodMs, PeriodicProc proc, intptr_t user)
{
    return timerThread().start(periodMs, proc, user);
}

bool killPeriodic(int32_t id) { return timerThread().kill(id); }

bool periodicRunning(int32_t id) { return timerThread().running(id); }

} // namespace qx
