/*
 * Turns one channel's run into the bytes and the name of its result file. write builds the lines
 * before the points: the step rows or the summary pairs, then the title and the column line. It
 * then appends one line per point and hands the buffer to the sink each time it reaches
 * PieceBytes. ColumnText keeps each numeric column's last text, so a repeated reading is not
 * formatted again.
 */
#include "mainwin/ResultFile.h"

#include "services/Module4.h"
#include "platform/Numbers.h"

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qx::resultfile {

QString separator(bool csv, int csvT)
{
    if (!csv)
        return QStringLiteral("\t");
    return csvT == 0 ? QStringLiteral(",") : QStringLiteral(";");
}

QString extension(bool csv) { return csv ? QStringLiteral("csv") : QStringLiteral("dat"); }

QString dialogFilter(bool csv)
{
    return csv ? QStringLiteral("csv file(*.csv)|*.csv") : QStringLiteral("data file(*.dat)|*.dat");
}

namespace {

// A value's text for one column. Readings repeat (a current held for
// hours, a voltage that moves in its last digit now and then): the text of
// the value before is kept and used again for the same value.
class ColumnText {
public:
    explicit ColumnText(const char16_t *picture) : picture_(picture) {}
    const QByteArray &operator()(float v)
    {
        // Compares bit patterns, not values: 0 and -0 are formatted separately, and a NaN reuses
        // its text only when its bits are the same.
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        if (!known_ || bits != bits_) {
            text_ = num::format(v, picture_).toUtf8();
            bits_ = bits;
            known_ = true;
        }
        return text_;
    }

private:
    const char16_t *picture_;
    QByteArray text_;
    uint32_t bits_ = 0;
    bool known_ = false;
};

} // namespace

bool write(const Content &c, savefile::Sink &out)
{
    const QString &sep = c.sep;
    QStringList head;
    head << QStringLiteral("-----------QX Tester Software-----------");
    // Step rows win; the summary pairs headers[i] with cells[i] only when there are no step rows.
    if (!c.stepRows.empty()) {
        for (const auto &r : c.stepRows)
            if (!r[1].isEmpty())
                head << QLatin1Char('*') + r[0] + sep + r[1] + sep + r[2] + sep + r[3];
    } else {
        for (size_t i = 0; i < c.headers.size(); ++i)
            head << c.headers[i] + QLatin1Char(':') + c.cells[i];
    }
    head << QStringLiteral("Title:") + c.title;
    head << QStringLiteral("------------Curve Data--------------");

    QString columns = QStringLiteral("Time(S)") + sep;
    // CurMilli changes only this header; the digits of the values follow milliAmpDigits, not this
    // setting.
    columns += c.columns == Columns::CurMilli ? QStringLiteral("Cur(mA)") : QStringLiteral("Cur(A)");
    columns += sep + QStringLiteral("Vol(V)");
    const bool temp = c.columns == Columns::WithTemp;
    if (temp)
        columns += sep + QStringLiteral("Temp(C)");
    head << columns;

    QByteArray piece;
    // A piece is handed on only once it has reached PieceBytes, so it can run over by up to one
    // line; the extra room keeps appends from reallocating.
    piece.reserve(PieceBytes + 4096);
    for (const QString &l : head)
        piece += l.toUtf8() + "\r\n";
    const Points &pts = c.points;
    if (pts.count == 0)
        return out.write(piece);

    // Seconds count from the run's first point (its x rounded), or are the
    // run's own; every x cut down.
    const auto x0 = c.runSeconds ? 0LL : static_cast<long long>(num::roundHalfEven(double(pts.vol[0].x)));
    const QByteArray sepBytes = sep.toUtf8();
    ColumnText curText(c.milliAmpDigits ? u"0.000" : u"0.00"), volText(u"0.000"), tempText(u"0.0");
    for (size_t i = 0; i < pts.count; ++i) {
        piece += QByteArray::number(static_cast<long long>(std::floor(double(pts.vol[i].x))) - x0);
        piece += sepBytes;
        piece += curText(pts.cur[i].y);
        piece += sepBytes;
        piece += volText(pts.vol[i].y);
        if (temp) {
            piece += sepBytes;
            piece += tempText(pts.third[i].y);
        }
        piece += "\r\n";
        // A failed write ends the file with false, and no later points are written.
        if (piece.size() >= PieceBytes) {
            if (!out.write(piece))
                return false;
            piece.resize(0); // keeps its room
        }
    }
    // The last, partly filled piece.
    return out.write(piece);
}

QString autoName(const QDateTime &t, const QString &model, int Index, int chn, bool csv)
{
    // Passes false, so an automatic name never repeats the channel number.
    return dialogName(t, model, Index, chn, false) + QLatin1Char('.') + extension(csv);
}

QString dialogName(const QDateTime &t, const QString &model, int dev, int chn, bool dev2S)
{
    // Example: model QM-01, dev 0 and chn 1 give stamp-QM-01-1-2; with dev2S the name is
    // stamp-QM-01-1-2-2.
    QString name = Module4::DateStamp(t) + QLatin1Char('-') + model + QLatin1Char('-') + QString::number(dev + 1) +
                   QLatin1Char('-') + QString::number(chn + 1);
    if (dev2S)
        name += QLatin1Char('-') + QString::number(chn + 1);
    return name;
}

} // namespace qx::resultfile
