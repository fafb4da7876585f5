#pragma once
// The run log of a channel (".bak" beside the program): a header written at
// the run start and one line per reading while the channel runs, each line
// on the disk as soon as it is appended, so that a run can be continued
// after the program lost its record of it. Text is UTF-8 with CR LF line ends; readers accept
// LF alone.
//
//   -----------QX Tester Software------------
//   Device:<model>
//   Mode:<mode summary>
//   Begin Volt:<voltage>V
//   ------------Run Log--------------
//   Time(S)<TAB>Cur(A)<TAB>Vol(V)[<TAB>Temp(C)]     ("Cur(mA)" for type 40)
//   <seconds><TAB><current><TAB><voltage>[<TAB><temperature>]
//
// Between the data lines the program keeps four records of its own, which
// a reader that knows only the lines above passes over (they begin with
// neither a digit nor a header caption):
//   Settings:<mode>,<set>,<limit>,<third>   the device's settings, raw, as
//       its first data frame of the run reported them and again whenever
//       they change (Set, the sweep's steps);
//   Carried:<Ah>   the run's charge that the device's count does not hold:
//       the device began counting again from 0 when a Continue reached it;
//   End:<seconds>,<Ah>  the program saw the run end (the device went idle,
//       or the link ended after the user's Stop went out), with the second
//       of the run's last reading and the run's capacity then: the
//       device's own figure for the charge so far;
//   Saved:<file name>  right after an end record: the run's automatic
//       result file (in Data) was written whole. Nothing follows it but
//       the next run's lines (a Continue's, or a header that lastRun
//       reads past).
//
// A crash or power loss can leave the last line without its line end (torn).
// Readers skip such a line and any malformed data line; LineWriter cuts a
// torn tail off before it writes, so a new line is never glued onto it.
// No painting here.
#include "platform/SaveFile.h"
#include "services/RunSettings.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

namespace qx::runlog {

inline const QString Title = QStringLiteral("-----------QX Tester Software------------");
inline const QString SiteLine = QStringLiteral("------------Run Log--------------");

// Captions and cells of the result grid that the header repeats.
struct Header {
    QString deviceCaption, model;     // header cell 0, row cell 0
    QString modeCaption, mode;        // header cell 1, row cell 1
    QString beginCaption, beginVolt;  // header cell 2, row cell 2
    bool temperature = false;         // a temperature column follows the voltage
    bool milliAmps = false;           // type 40: currents in mA
};

QStringList headerLines(const Header &h);
// "Time(S)" TAB "Cur(A)" TAB "Vol(V)" [TAB "Temp(C)"], "Cur(mA)" for milliAmps.
QString columnLine(bool temperature, bool milliAmps);

// One data line (without its line end): seconds, the current through
// curPicture ("00.00" or "0.000"), the voltage through "0.000" and the
// temperature through "0.0" when given.
QString dataLine(int32_t secs, float cur, const QString &curPicture, float vol, std::optional<float> temp);

// The program's own records (see above), without their line ends.
QString settingsRecord(const RunSettings &s);
QString carriedRecord(double ah);
QString endRecord(int32_t secs, double ah);
QString savedRecord(const QString &fileName);

// Replaces the file with the header lines. QxError(ErrFileIo) on failure.
void writeHeader(const QString &path, const Header &h);
// Appends the data lines of one channel's run log, the file kept open from
// one line to the next (savefile::Appender): each line with its CR LF in
// one write; a torn last line (no line end) is cut off first.
class LineWriter {
public:
    // QxError(ErrFileIo) when the file cannot be opened or written. A file
    // made anew under the name (the run's log moved aside or removed while
    // the run goes on) takes the lines `lead` gives first: the run's header
    // and records, so that it is a log of the run on its own.
    void append(const QString &path, const QString &line, const std::function<QStringList()> &lead = {});
    // The file is let go (a new run's header replaces it).
    void close() { out_.close(); }

private:
    savefile::Appender out_;
};

struct Point {
    int32_t t = 0;  // whole seconds
    double cur = 0; // A (mA on type 40)
    double vol = 0; // V
};

// What a run log's lines say besides its readings, as far as they are well
// formed: the header values, the lines passed over and the program's
// records. The readings themselves go to the reader one by one (LineParser).
struct Contents {
    std::optional<QString> model, mode, beginVolt; // text after the colon
    // Line numbers (from 1) of skipped lines: malformed data lines and a
    // torn last line.
    std::vector<int> skipped;
    // The program's records: the last settings and carried charge (0 when
    // none), whether an end record follows every data line and record, and
    // the last end record's capacity.
    std::optional<RunSettings> settings;
    double carried = 0;
    bool ended = false;
    std::optional<double> endCharge;
};

// What a take-over decides on (takeover::ownsLog): of a whole log, or of
// its tail alone.
struct Summary {
    bool whole = true;  // false: of the last TailBytes only
    size_t readings = 0;
    bool ended = false; // as Contents::ended; of a tail: the lines it holds
    std::optional<RunSettings> settings; // the last settings record (in the tail)
    // The charge the device counted since it last began from 0: of a whole
    // log, its charge less its carried charge (at least 0); of a tail, its
    // readings' since its last carried record, which the device's count
    // holds at least.
    double since = 0;
};

// Takes a run log's lines one at a time into a Contents and gives each
// well-formed reading to its caller: a reader that keeps the points in a
// form of its own (the chart's) or none goes through the file once, holding
// no more of it than a line. Header lines are taken when they carry a value
// (the device line is longer than "Device:" plus one character, the mode
// line than "Mode:" plus one, the begin line than "Begin Volt:" plus one).
// A line whose first character is a digit is a data line: 3 fields (4 with
// a temperature column), split by TAB, each a number; the column count
// follows the column line when there is one. The program's records are
// taken when well formed (a malformed one is passed over, as a reader
// without them would). Every other line is ignored.
//
// It counts the run's charge, in the current's unit times hours: the
// capacity of the last end record (the device's count when the run ended)
// and each later reading's current over the seconds since the reading
// before it; without an end record every reading's, from second 0. And
// the charge of the readings after the last carried record.
class LineParser {
public:
    // fromStart: the lines are the log's from its first (a tail's are not:
    // its first reading adds no charge).
    explicit LineParser(Contents &c, bool fromStart = true) : c_(c), fromStart_(fromStart) {}
    // One line without its line end (a CR before the LF is cut here), n its
    // number from 1. A well-formed data line gives its point.
    std::optional<Point> take(QByteArrayView raw, int n);
    // The run's charge of the lines taken so far.
    double charge() const { return (c_.endCharge ? *c_.endCharge : 0) + sinceEnd_ / 3600; }
    // What the lines taken so far say to a take-over: of the whole log
    // (the parser's fromStart), else of its tail, whose charge is its
    // readings' since the last carried record (all of them without one).
    Summary summary() const;

private:
    Contents &c_;
    bool fromStart_;
    int columns_ = 0; // from the column line; 0 = not seen (3 or 4 taken)
    size_t readings_ = 0;
    int32_t lastT_ = 0;
    bool anyReading_ = false;
    double sinceEnd_ = 0;     // current x seconds since the last end record
    double sinceCarried_ = 0; // current x seconds since the last carried record
};

// What the end of a run log says of its last run.
enum class LastRun {
    None,    // the whole file read: no reading in it (a header and records at most)
    Unended, // readings that no end record follows, or anything else (see lastRun)
    Ended,   // an end record after the last reading and record
    Saved,   // an end record and then a saved record after the last reading
};
// Names the value in a failed test's message.
void PrintTo(LastRun last, std::ostream *os);

// How much of a log's end readTail and lastRun read at most.
constexpr qint64 TailBytes = 1 << 20;

struct Tail {
    LastRun last = LastRun::Unended; // as lastRun gives it
    // Every line lastRun went through was one of a run log's, well formed:
    // false when it stopped at one it did not understand (or the last line
    // is torn).
    bool understood = true;
    Summary summary;                 // of the lines the tail holds, as LineParser takes them
};
// Reads at most the last TailBytes of the log, in one read; its first line
// is passed over when the tail begins inside the file (it may be part of
// one). nullopt when the log cannot be opened or read.
std::optional<Tail> readTail(const QString &path);

// The last run of a log, from its tail (readTail): its lines from the end
// back until one decides. A reading that no end record follows is Unended;
// an end record that no reading or record follows is Ended, or Saved when a
// saved record follows it. Header lines (the title, site and column lines,
// "Device:", "Mode:", "Begin Volt:") decide nothing wherever they stand:
// they hold no reading, so a header after a saved run (a new run's, whose
// first reading has not come) leaves the log Saved, as the run it heads has
// nothing to lose. Every line must be understood on the way: a header
// line, a record or a reading, well formed. Anything else (a log that
// cannot be opened or read, a last line without its line end, lines that
// end in CR alone, UTF-16 text, random or zero bytes, a malformed reading
// or record) and a tail that decides nothing without holding the whole
// file count as Unended: when in doubt, a log is kept rather than written
// over.
LastRun lastRun(const QString &path);

} // namespace qx::runlog
