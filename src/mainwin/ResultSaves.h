#pragma once
// Result files written on threads of their own, so that writing a long
// run's file (millions of points) never holds the window. A save takes a
// job: the file's content, whose points stay in the chart's stores, held
// here (shared: a change of those curves meanwhile copies them first, see
// curves::SharedPoints). Its thread writes the file through the save door
// piece by piece (whole or nothing); the result goes back to the window's
// thread through its event loop, where the stores are let go and the
// caller's function runs.
#include "curves/PointStore.h"
#include "mainwin/ResultFile.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <list>
#include <memory>
#include <thread>

class QEventLoop;

namespace qx {

class ResultSaves : public QObject {
public:
    enum class Kind {
        Replace, // the file at the path is replaced (savefile::replace)
        NewFile, // a new file, never over one (savefile::createNew)
    };
    // The path written, or "" and the reason.
    using Done = std::function<void(const QString &saved, const QString &failure)>;
    struct Job {
        resultfile::Content content; // its points lie in `held`
        std::array<std::shared_ptr<const curves::PointStore>, 3> held;
    };

    ResultSaves() = default;
    // Waits for the threads; the functions of saves not done yet never run.
    ~ResultSaves() override;
    ResultSaves(const ResultSaves &) = delete;
    ResultSaves &operator=(const ResultSaves &) = delete;

    // Writes job's file to path on a thread of its own; done runs later on
    // this object's thread, from its event loop (never within start).
    void start(const QString &path, Kind kind, Job job, Done done);
    // A save that failed before it began: done runs later as for start.
    void failLater(const QString &failure, Done done);
    // Saves begun whose done has not run yet.
    bool pending() const { return !saves_.empty(); }
    // Waits, the event loop running, until none is pending.
    void finish();

private:
    struct Save {
        Job job;
        Done done;
        std::thread thread;
    };
    void complete(Save *s, const QString &saved, const QString &failure);
    std::list<std::unique_ptr<Save>> saves_;
    QEventLoop *waiting_ = nullptr; // finish's wait
};

namespace detail {
// Tests: gate runs on each save's thread before it writes (a test holds a
// save back while it changes the chart under it); none: no gate.
void setResultSaveGate(std::function<void()> gate);
} // namespace detail

} // namespace qx
