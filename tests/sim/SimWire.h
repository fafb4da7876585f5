#pragma once
// Test helper: watching a port the way the receive routine reads it.
#include "link/FrameReader.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace qx::sim {

struct Watched {
    std::vector<Frames::DevBytes> frames; // valid frames in arrival order
    std::vector<RxEvent> events;          // every event but None, in order
    size_t bytes = 0;                     // bytes taken through the frame reader
    bool gone = false;                    // the port reported a hang-up
};

// Reads port handle h (one qx::COMM::ReadComm at a time, as the receive
// routine does) and passes each byte through its frame reader. Unlike the
// receive routine it goes on after a bad frame, so every event of the stream
// is seen.
//
// A watch ends with the frame it asked for. A read brings whatever queued on
// the line (one frame or several, depending on how long the reader was held
// back); the bytes behind the last frame asked for are kept for the next
// watch, so a watch sees the same frames however the line batched them, and
// consecutive watches see the stream whole.
class PortWatch {
public:
    explicit PortWatch(int32_t h = 0) : h_(h) {}

    // Takes bytes until `frames` more valid frames have arrived, the port is
    // gone or timeoutMs has passed. Between reads it waits on the port's
    // descriptor, so it wakes when bytes arrive; the port is read once more
    // after the deadline, so a watch held back past it still takes what
    // arrived meanwhile. timeoutMs = 0 takes only what is there now.
    Watched watch(size_t frames, int timeoutMs);
    // Valid frames taken by all watches so far.
    size_t framesTaken() const { return taken_; }

private:
    int32_t h_;
    FrameReader reader_;
    std::deque<uint8_t> held_; // read, not yet taken
    size_t taken_ = 0;
};

// The number of events of one kind.
int countOf(const Watched &w, RxEvent e);

} // namespace qx::sim
