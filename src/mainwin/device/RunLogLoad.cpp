#include "mainwin/device/RunLogLoad.h"

#include "curves/CurveSlots.h"
#include "mainwin/CurveScale.h"
#include "platform/TestGate.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <cmath>
#include <exception>

namespace qx {

float chartRound(float v, int decimals)
{
    // The text the chart rounds (the float's shortest decimal) lies within
    // half a float step of v; away from a half of the last place by more
    // than that, it rounds as v does.
    static constexpr double Scale[] = {1, 10, 100, 1000};
    if (decimals >= 0 && decimals <= 3 && std::isfinite(v) && std::fabs(v) < 1e6f) {
        const double y = double(v) * Scale[decimals];
        const double whole = std::floor(y);
        const double margin = std::fabs(y) * 0x1p-22 + 1e-9;
        if (std::fabs(y - whole - 0.5) > margin) {
            const double k = y - whole < 0.5 ? whole : whole + 1;
            return float(k / Scale[decimals]);
        }
    }
    return curvescale::pictureRound(v, decimals);
}

namespace {

using curves::Curve;

struct Builder {
    LoadedRun &r;
    int currentDecimals;
    double A = 0, E = 0; // mA*s and mW*s
    int32_t p = 0;

    void add(const runlog::Point &pt)
    {
        const int32_t t = pt.t;
        A += pt.cur * double(t - p) * 1000;
        E += pt.cur * double(t - p) * 1000 * pt.vol;
        p = t;
        const float v = float(pt.vol), i = float(pt.cur), x = float(t);
        const float values[3] = {v, i, 0.0f};
        for (int k = 0; k < 3; ++k) {
            LoadedRun::Axis &a = r.axes[size_t(k)];
            if (r.readings == 0)
                a.first = a.min = a.max = values[k];
            a.min = std::min(a.min, values[k]);
            a.max = std::max(a.max, values[k]);
        }
        r.volSum = r.volSum + v;
        r.curves[size_t(Curve::Voltage)].push_back({x, chartRound(v, 3)});
        r.curves[size_t(Curve::Current)].push_back({x, chartRound(i, currentDecimals)});
        r.curves[size_t(Curve::PowerOrTemp)].push_back({x, 0.0f});
        r.curves[size_t(Curve::Capacity)].push_back({x, chartRound(float(A / 3600000), 3)});
        r.curves[size_t(Curve::Energy)].push_back({x, chartRound(float(E / 3600000), 3)});
        r.last = pt;
        ++r.readings;
    }
};

} // namespace

std::optional<LoadedRun> loadRunLog(const QString &path, int currentDecimals, const std::atomic<bool> &stop)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    LoadedRun r;
    runlog::LineParser parser(r.facts);
    Builder b{r, currentDecimals};
    constexpr qint64 Block = 1 << 20;
    QByteArray block;
    QByteArray part; // a line the last block ended inside
    int n = 0;
    for (;;) {
        if (stop.load(std::memory_order_relaxed))
            return std::nullopt;
        block = f.read(Block);
        if (f.error() != QFileDevice::NoError)
            return std::nullopt;
        if (block.isEmpty())
            break;
        qsizetype from = 0;
        for (qsizetype lf; (lf = block.indexOf('\n', from)) >= 0; from = lf + 1) {
            QByteArrayView line(block.constData() + from, lf - from);
            if (!part.isEmpty()) {
                part += line;
                line = part;
            }
            if (const std::optional<runlog::Point> pt = parser.take(line, ++n))
                b.add(*pt);
            part.clear();
        }
        part += QByteArrayView(block.constData() + from, block.size() - from);
    }
    if (!part.isEmpty()) // no line end: torn by a crash or power loss
        r.facts.skipped.push_back(n + 1);
    r.charge = parser.charge();
    r.summary = parser.summary();
    for (size_t k = 0; k < r.curves.size(); ++k) {
        r.curves[k].shrink_to_fit();
        r.summaries[k] = curves::summarisePoints(r.curves[k]);
    }
    return r;
}

namespace {
TestGate<const std::atomic<bool> &> gate;
} // namespace

void detail::setRunLogLoadGate(std::function<void(const std::atomic<bool> &)> g) { gate.set(std::move(g)); }

RunLogLoad::RunLogLoad(const QString &path, int currentDecimals, QObject *context, Done done)
{
    const auto g = gate.get();
    // The context outlives the thread: its owner destroys the load (and
    // with it waits for the thread) first.
    thread_ = std::thread([shared = shared_, path, currentDecimals, context, g, done = std::move(done)]() mutable {
        if (g)
            g(shared->stop);
        auto result = std::make_shared<std::optional<LoadedRun>>();
        try {
            *result = loadRunLog(path, currentDecimals, shared->stop);
        } catch (const std::exception &) {
            result->reset(); // no memory for its points: not read
        }
        if (shared->stop)
            return;
        // Queued to the context's thread: the result is taken there, unless
        // the load was cancelled meanwhile.
        QMetaObject::invokeMethod(
            context,
            [shared, result, done = std::move(done)] {
                if (!shared->stop)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

RunLogLoad::~RunLogLoad()
{
    shared_->stop = true;
    if (thread_.joinable())
        thread_.join();
}

} // namespace qx
