#pragma once
// A channel's run log read back into what the device chart keeps of it: the
// points of its five curves (voltage, current, the third value, capacity
// and energy, each as adding the reading on its own would round it), built
// line by line as the file is read in blocks, so that the memory it takes
// follows the points kept, never the file's text, with what the chart keeps
// beside them. RunLogLoad reads one on a thread of its own and hands the
// result to the user-interface thread.
#include "curves/CurveGraphData.h"
#include "curves/PointStore.h"
#include "services/RunLog.h"

#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QObject;

namespace qx {

struct LoadedRun {
    runlog::Contents facts;   // header values, records and skipped lines; no points
    runlog::Summary summary;  // of the whole log
    double charge = 0;        // runlog::charge of the whole log
    std::array<curves::PointStore, 5> curves; // by curves::Curve
    // What the chart keeps beside each curve's points (the rising check,
    // the block summaries), made here so the chart takes them as they are.
    std::array<curves::PointFacts, 5> summaries;
    size_t readings = 0;
    runlog::Point last;       // the last reading
    float volSum = 0;         // of the readings' voltages, as the chart adds them up
    // Each value axis (voltage, current, third value): its first value and
    // extremes, enough to widen the chart's scale as every point would.
    struct Axis {
        float first = 0, min = 0, max = 0;
    };
    std::array<Axis, 3> axes{};
};

// The chart's rounding of a value to `decimals` (curvescale::pictureRound),
// without text where the value is far enough from a half.
float chartRound(float v, int decimals);

// Reads the log at path; currentDecimals: the current curve's rounding (2
// on a device that counts hundredths of amperes, else 3). nullopt when it
// cannot be opened or read, or when `stop` was set while reading.
std::optional<LoadedRun> loadRunLog(const QString &path, int currentDecimals, const std::atomic<bool> &stop);

namespace detail {
// Tests: gate runs on each load's thread before it reads (a test holds a
// load back until it has seen what the channel does meanwhile), with the
// load's stop flag: a load called off meanwhile is let go; none: no gate.
void setRunLogLoadGate(std::function<void(const std::atomic<bool> &stop)> gate);
} // namespace detail

// One load on a thread of its own. done runs on the thread of `context`
// (through its event loop) with the result, unless the load was cancelled
// or context went first.
class RunLogLoad {
public:
    using Done = std::function<void(std::optional<LoadedRun>)>;
    RunLogLoad(const QString &path, int currentDecimals, QObject *context, Done done);
    // Cancels and waits for the thread: done never runs after.
    ~RunLogLoad();
    RunLogLoad(const RunLogLoad &) = delete;
    RunLogLoad &operator=(const RunLogLoad &) = delete;

private:
    struct Shared {
        std::atomic<bool> stop{false};
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread thread_;
};

} // namespace qx
