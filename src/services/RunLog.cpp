#include "services/RunLog.h"

#include "platform/Numbers.h"
#include "platform/QxError.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <charconv>
#include <ostream>
#include <algorithm>
#include <cmath>

namespace qx::runlog {

namespace {

const QByteArray Eol = QByteArrayLiteral("\r\n");

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    raise(ErrFileIo, path + QStringLiteral(": ") + reason);
}

bool isNumber(const QString &field, double &out)
{
    if (!num::isNumeric(field))
        return false;
    out = num::toDouble(field);
    return std::isfinite(out);
}

// A field of plain digits with at most one point between them (what the
// program writes): read at once, as num::toDouble reads it. nullopt for
// anything else, which the general reading decides.
std::optional<double> plainNumber(QByteArrayView f)
{
    if (f.isEmpty() || f.size() > 40)
        return std::nullopt;
    int points = 0;
    for (const char ch : f) {
        if (ch == '.')
            ++points;
        else if (ch < '0' || ch > '9')
            return std::nullopt;
    }
    if (points > 1 || f.front() == '.' || f.back() == '.')
        return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
    if (r.ec != std::errc() || r.ptr != f.data() + f.size())
        return std::nullopt;
    return v;
}

bool numberField(QByteArrayView f, double &out)
{
    if (const std::optional<double> v = plainNumber(f)) {
        out = *v;
        return true;
    }
    return isNumber(QString::fromUtf8(f), out);
}

// Parses a data line; false when it is not well formed.
bool parseData(QByteArrayView line, int columns, Point &p)
{
    QByteArrayView f[4];
    int n = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = line.indexOf('\t', from);
        if (n == 4)
            return false;
        f[n++] = line.sliced(from, (tab < 0 ? line.size() : tab) - from);
        if (tab < 0)
            break;
        from = tab + 1;
    }
    if (columns ? n != columns : n < 3)
        return false;
    double t = 0, extra = 0;
    if (!numberField(f[0], t) || !numberField(f[1], p.cur) || !numberField(f[2], p.vol))
        return false;
    if (n == 4 && !numberField(f[3], extra))
        return false;
    t = num::roundHalfEven(t);
    if (t < 0 || t > 2147483647.0)
        return false;
    p.t = int32_t(t);
    return true;
}

// The text after "caption:" when the line is at least two characters
// longer than the caption and its colon.
std::optional<QString> headerValue(const QString &line, QLatin1String caption)
{
    if (line.size() > caption.size() + 2 && line.startsWith(caption) && line.at(caption.size()) == QLatin1Char(':'))
        return line.mid(caption.size() + 1);
    return std::nullopt;
}

std::optional<RunSettings> parseSettings(const QString &text)
{
    const QStringList f = text.split(QLatin1Char(','));
    if (f.size() != 4)
        return std::nullopt;
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = f[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return RunSettings{v[0], v[1], v[2], v[3]};
}

// "End:<seconds>,<Ah>" after its caption; false when not well formed.
bool parseEnd(const QString &text, double &ah)
{
    const QStringList f = text.split(QLatin1Char(','));
    double secs = 0;
    return f.size() == 2 && isNumber(f[0], secs) && isNumber(f[1], ah) && ah >= 0;
}

bool parseCarried(const QString &text, double &ah) { return isNumber(text, ah) && ah >= 0; }

} // namespace

QString settingsRecord(const RunSettings &s)
{
    return QStringLiteral("Settings:%1,%2,%3,%4").arg(s.mode).arg(s.set).arg(s.limit).arg(s.third);
}

QString carriedRecord(double ah) { return QStringLiteral("Carried:") + QString::number(ah, 'f', 7); }

QString endRecord(int32_t secs, double ah)
{
    return QStringLiteral("End:%1,%2").arg(secs).arg(ah, 0, 'f', 7);
}

QString savedRecord(const QString &fileName)
{
    QString name = fileName;
    // One line, whatever the name holds.
    for (QChar &ch : name)
        if (ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return QStringLiteral("Saved:") + name;
}

QString columnLine(bool temperature, bool milliAmps)
{
    if (temperature)
        return QStringLiteral("Time(S)\tCur(A)\tVol(V)\tTemp(C)");
    return milliAmps ? QStringLiteral("Time(S)\tCur(mA)\tVol(V)") : QStringLiteral("Time(S)\tCur(A)\tVol(V)");
}

QStringList headerLines(const Header &h)
{
    return {Title,
            h.deviceCaption + QLatin1Char(':') + h.model,
            h.modeCaption + QLatin1Char(':') + h.mode,
            h.beginCaption + QLatin1Char(':') + h.beginVolt,
            SiteLine,
            columnLine(h.temperature, h.milliAmps)};
}

QString dataLine(int32_t secs, float cur, const QString &curPicture, float vol, std::optional<float> temp)
{
    QString line = QString::number(secs) + QLatin1Char('\t') + num::format(cur, curPicture) + QLatin1Char('\t') +
                   num::format(vol, u"0.000");
    if (temp)
        line += QLatin1Char('\t') + num::format(*temp, u"0.0");
    return line;
}

void writeHeader(const QString &path, const Header &h)
{
    QByteArray text;
    for (const QString &l : headerLines(h))
        text += l.toUtf8() + Eol;
    // The earlier run's log goes first: a header that cannot be written
    // never leaves that run's lines for this run's to follow.
    QFile::remove(path);
    QString reason;
    if (!savefile::replace(path, text, &reason))
        fail(path, reason);
}

void LineWriter::append(const QString &path, const QString &line, const std::function<QStringList()> &lead)
{
    QString reason;
    const auto leadBytes = [&] {
        QByteArray text;
        for (const QString &l : lead())
            text += l.toUtf8() + Eol;
        return text;
    };
    if (!out_.append(path, line.toUtf8() + Eol, &reason, lead ? std::function<QByteArray()>(leadBytes) : nullptr))
        fail(path, reason);
}

Summary LineParser::summary() const
{
    Summary s;
    s.whole = fromStart_;
    s.readings = readings_;
    s.ended = c_.ended;
    s.settings = c_.settings;
    s.since = fromStart_ ? std::max(0.0, charge() - c_.carried) : sinceCarried_ / 3600;
    return s;
}

std::optional<Point> LineParser::take(QByteArrayView raw, int n)
{
    if (raw.endsWith('\r'))
        raw.chop(1);
    if (raw.isEmpty())
        return std::nullopt;
    const char first = raw.front();
    if (first >= '0' && first <= '9') {
        Point p;
        if (!parseData(raw, columns_, p)) {
            c_.skipped.push_back(n);
            return std::nullopt;
        }
        // A tail's first reading follows one it does not hold: it adds no
        // charge.
        const double dt = anyReading_ || fromStart_ ? double(p.t - lastT_) : 0.0;
        sinceEnd_ += p.cur * dt;
        sinceCarried_ += p.cur * dt;
        lastT_ = p.t;
        anyReading_ = true;
        ++readings_;
        c_.ended = false;
        return p;
    }
    const QString line = QString::fromUtf8(raw);
    if (line.startsWith(QLatin1String("Time(S)\t"))) {
        const qsizetype fields = line.count(QLatin1Char('\t')) + 1;
        columns_ = fields == 3 || fields == 4 ? int(fields) : 0;
    } else if (auto v = headerValue(line, QLatin1String("Device"))) {
        c_.model = v;
    } else if (auto v = headerValue(line, QLatin1String("Mode"))) {
        c_.mode = v;
    } else if (auto v = headerValue(line, QLatin1String("Begin Volt"))) {
        c_.beginVolt = v;
    } else if (line.startsWith(QLatin1String("Settings:"))) {
        if (auto s = parseSettings(line.mid(9))) {
            c_.settings = s;
            c_.ended = false;
        }
    } else if (line.startsWith(QLatin1String("Carried:"))) {
        double ah = 0;
        if (parseCarried(line.mid(8), ah)) {
            c_.carried = ah;
            c_.ended = false;
            sinceCarried_ = 0;
        }
    } else if (line.startsWith(QLatin1String("End:"))) {
        double ah = 0;
        if (parseEnd(line.mid(4), ah)) {
            c_.ended = true;
            c_.endCharge = ah;
            sinceEnd_ = 0;
        }
    }
    return std::nullopt;
}

namespace {

// Each line of bytes: f(line without its LF, number from 1, torn) where
// torn says it is the last and has no line end.
template <typename F>
void eachLine(QByteArrayView bytes, F f)
{
    qsizetype from = 0;
    int n = 0;
    while (from < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', from);
        ++n;
        if (lf < 0) {
            f(bytes.sliced(from), n, true);
            return;
        }
        f(bytes.sliced(from, lf - from), n, false);
        from = lf + 1;
    }
}

} // namespace

void PrintTo(LastRun last, std::ostream *os)
{
    static const char *const names[] = {"None", "Unended", "Ended", "Saved"};
    *os << "LastRun::" << names[int(last)];
}

namespace {

// lastRun's decision over the tail's whole lines (the first, which may be
// part of one, already left out).
LastRun lastRunOf(const QList<QByteArrayView> &lines, bool whole, bool &understood)
{
    understood = false;
    bool recordAfter = false; // a settings or carried record after the lines above
    bool savedAfter = false;  // a saved record after them, header lines aside
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QByteArrayView raw = *it;
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        // Text other than UTF-8 without control characters is no line of ours.
        const QString line = QString::fromUtf8(raw);
        const auto control = [](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); };
        if (line.toUtf8() != raw.toByteArray() || std::any_of(line.cbegin(), line.cend(), control))
            return LastRun::Unended;
        double ah = 0;
        // A reading, or a line that LineParser would pass over as a malformed
        // one (not understood): kept either way.
        if (line.at(0).isDigit() && line.at(0).unicode() < 128) {
            Point p;
            understood = parseData(raw, 0, p);
            return LastRun::Unended;
        }
        if (line.startsWith(QLatin1String("End:"))) {
            if (!parseEnd(line.mid(4), ah))
                return LastRun::Unended;
            if (!recordAfter) {
                understood = true;
                return savedAfter ? LastRun::Saved : LastRun::Ended;
            }
        } else if (line.startsWith(QLatin1String("Saved:"))) {
            savedAfter = !recordAfter;
        } else if (line.startsWith(QLatin1String("Settings:"))) {
            if (!parseSettings(line.mid(9)))
                return LastRun::Unended;
            recordAfter = true;
        } else if (line.startsWith(QLatin1String("Carried:"))) {
            if (!parseCarried(line.mid(8), ah))
                return LastRun::Unended;
            recordAfter = true;
        } else if (!(line == Title || line == SiteLine || line.startsWith(QLatin1String("Time(S)\t")) ||
                     line.startsWith(QLatin1String("Device:")) || line.startsWith(QLatin1String("Mode:")) ||
                     line.startsWith(QLatin1String("Begin Volt:")))) {
            return LastRun::Unended;
        }
    }
    // Nothing decided: no reading at all when the whole file was read.
    understood = true;
    return whole ? LastRun::None : LastRun::Unended;
}

} // namespace

namespace {

// The last TailBytes of a log, in one read, cut into its whole lines (the
// first left out when the tail begins inside the file: it may be part of
// one); torn: bytes after the last line end.
struct TailLines {
    QByteArray bytes;
    QList<QByteArrayView> lines;
    bool whole = false;
    bool torn = false;
};

std::optional<TailLines> tailLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = f.size();
    const qint64 from = std::max<qint64>(0, size - TailBytes);
    if (!f.seek(from))
        return std::nullopt;
    TailLines t;
    t.bytes = f.read(size - from);
    if (f.error() != QFileDevice::NoError || t.bytes.size() != size - from)
        return std::nullopt;
    t.whole = from == 0;
    eachLine(t.bytes, [&](QByteArrayView raw, int, bool last) {
        if (last)
            t.torn = true;
        else
            t.lines.push_back(raw);
    });
    if (!t.whole && !t.lines.isEmpty())
        t.lines.removeFirst();
    return t;
}

} // namespace

std::optional<Tail> readTail(const QString &path)
{
    const std::optional<TailLines> lines = tailLines(path);
    if (!lines)
        return std::nullopt;
    Tail t;
    Contents c;
    LineParser parser(c, lines->whole);
    int n = 0;
    for (const QByteArrayView l : lines->lines)
        parser.take(l, ++n);
    t.summary = parser.summary();
    // After the last line end: nothing, or a line cut short (a crash), or
    // text that is not lines at all (line ends of CR alone, zero bytes).
    t.understood = false;
    t.last = lines->torn ? LastRun::Unended : lastRunOf(lines->lines, lines->whole, t.understood);
    return t;
}

LastRun lastRun(const QString &path)
{
    const std::optional<TailLines> lines = tailLines(path);
    bool understood = false;
    return !lines || lines->torn ? LastRun::Unended : lastRunOf(lines->lines, lines->whole, understood);
}

} // namespace qx::runlog
