#pragma once
// Reading a tooltip broken into lines back as the text it shows.
#include <QString>
#include <QStringView>

namespace qx::test {

// Whether a tip's lines are `text` broken into lines: each line the next
// piece of it, a blank it was broken at left out.
inline bool holdsWhole(const QString &tip, const QString &text)
{
    qsizetype at = 0;
    for (const QString &line : tip.split(QLatin1Char('\n'))) {
        if (line.isEmpty() || !QStringView(text).mid(at).startsWith(line))
            return false;
        at += line.size();
        while (at < text.size() && text.at(at) == QLatin1Char(' '))
            ++at;
    }
    return at == text.size();
}

} // namespace qx::test
