/*
 * Reads a serial port byte by byte through a FrameReader, collecting frames and events until
 * enough frames arrive, the port hangs up or a deadline passes. Bytes read beyond the last frame
 * wanted wait in held_ for the next call.
 */
#include "SimWire.h"

#include "link/COMM.h"

#include <algorithm>
#include <chrono>

#include <poll.h>

namespace qx::sim {

Watched PortWatch::watch(size_t frames, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Watched w;
    for (;;) {
        // Held bytes are taken first, and taking stops at the wanted frame count so the remainder
        // stays queued.
        while (w.frames.size() < frames && !held_.empty()) {
            const uint8_t b = held_.front();
            held_.pop_front();
            ++w.bytes;
            const RxEvent e = reader_.take(b);
            if (e != RxEvent::None)
                w.events.push_back(e);
            if (e == RxEvent::Frame)
                w.frames.push_back(frameBytes(reader_.state().RxBuf));
        }
        if (w.frames.size() >= frames)
            break;
        int32_t n = 0;
        const std::vector<uint8_t> bytes = qx::COMM::ReadComm(h_, n);
        if (n > 0) {
            held_.insert(held_.end(), bytes.begin(), bytes.end());
            continue;
        }
        if (qx::COMM::PortGone(h_)) {
            w.gone = true;
            break;
        }
        // Rounds the remaining time up so a wait is never cut to 0 ms early. The deadline check
        // comes after a read, so the port is read once more past the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{qx::COMM::PortDescriptor(h_), POLLIN, 0};
        if (p.fd < 0)
            break;
        ::poll(&p, 1, int(left));
    }
    taken_ += w.frames.size();
    return w;
}

int countOf(const Watched &w, RxEvent e) { return int(std::count(w.events.begin(), w.events.end(), e)); }

} // namespace qx::sim
