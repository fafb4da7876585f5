#include "mainwin/ResultSaves.h"

#include "platform/SaveFile.h"
#include "platform/TestGate.h"

#include <QEventLoop>
#include <QMetaObject>

#include <utility>

namespace qx {

namespace {
TestGate<> gate;
} // namespace

void detail::setResultSaveGate(std::function<void()> g) { gate.set(std::move(g)); }

ResultSaves::~ResultSaves()
{
    for (const auto &s : saves_)
        if (s->thread.joinable())
            s->thread.join();
}

void ResultSaves::start(const QString &path, Kind kind, Job job, Done done)
{
    auto owned = std::make_unique<Save>();
    Save *s = owned.get();
    s->job = std::move(job);
    s->done = std::move(done);
    saves_.push_back(std::move(owned));
    // The thread reads the job (held until complete) and posts its result;
    // this object outlives it (its destructor waits for it).
    const auto g = gate.get();
    s->thread = std::thread([this, s, path, kind, g] {
        if (g)
            g();
        const auto produce = [s](savefile::Sink &out, QString *) { return resultfile::write(s->job.content, out); };
        QString failure, saved;
        if (kind == Kind::Replace) {
            if (savefile::replace(path, produce, &failure))
                saved = path;
        } else {
            saved = savefile::createNew(path, produce, &failure);
        }
        QMetaObject::invokeMethod(
            this, [this, s, saved, failure] { complete(s, saved, failure); }, Qt::QueuedConnection);
    });
}

void ResultSaves::failLater(const QString &failure, Done done)
{
    auto owned = std::make_unique<Save>();
    Save *s = owned.get();
    s->done = std::move(done);
    saves_.push_back(std::move(owned));
    QMetaObject::invokeMethod(this, [this, s, failure] { complete(s, QString(), failure); }, Qt::QueuedConnection);
}

void ResultSaves::complete(Save *s, const QString &saved, const QString &failure)
{
    Done done;
    for (auto it = saves_.begin(); it != saves_.end(); ++it) {
        if (it->get() != s)
            continue;
        if (s->thread.joinable())
            s->thread.join(); // it has posted this: its last step
        done = std::move(s->done);
        saves_.erase(it); // the points are let go here, on this thread
        break;
    }
    if (done)
        done(saved, failure);
    if (!pending() && waiting_)
        waiting_->quit();
}

void ResultSaves::finish()
{
    while (pending()) {
        // Each save's result comes through the event loop; the last one
        // ends the wait.
        QEventLoop loop;
        QEventLoop *const outer = std::exchange(waiting_, &loop);
        loop.exec();
        waiting_ = outer;
    }
}

} // namespace qx
