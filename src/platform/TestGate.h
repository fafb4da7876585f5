#pragma once
// A hook that tests set for a worker: it runs on the worker's thread before
// its work (a test holds the work back while it changes what the work
// reads). Set and taken under a lock, so a worker started meanwhile takes
// either the old hook or the new one; empty: no hook.
#include <functional>
#include <mutex>
#include <utility>

namespace qx {

template <class... Args>
class TestGate {
public:
    using Hook = std::function<void(Args...)>;
    void set(Hook hook)
    {
        const std::lock_guard<std::mutex> l(lock_);
        hook_ = std::move(hook);
    }
    Hook get() const
    {
        const std::lock_guard<std::mutex> l(lock_);
        return hook_;
    }

private:
    mutable std::mutex lock_;
    Hook hook_;
};

} // namespace qx
