#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::savefile {

namespace {

std::atomic<unsigned> missing{0};
std::function<void()> beforeRewrite;
std::atomic<int> refusedMove{0};

enum class Way { Rename, Link, Create };

// Puts `from` under the name `to` without replacing a file there: renamed
// without replace or linked (the test seam may make either fail as a file
// system without it does). 0, or the error.
int publish(Way way, const char *from, const char *to)
{
    if (way == Way::Rename) {
        if (missing.load() & detail::NoRenameNoReplace)
            return EINVAL;
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
    }
    if (missing.load() & detail::NoLink)
        return EPERM;
    return ::link(from, to) == 0 ? 0 : errno;
}

// The file system does not have the call (network shares, FAT).
bool unsupported(int code) { return code == EINVAL || code == ENOSYS || code == EPERM || code == EOPNOTSUPP; }

bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Closes a descriptor when it goes out of scope (unless released).
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Closes now; false (with the reason) when the close reports an error.
    bool close(QString *reason)
    {
        const int f = fd;
        fd = -1;
        if (::close(f) != 0 && errno != EINTR)
            return fail(reason, systemError(errno));
        return true;
    }
};

bool writeAll(int fd, const char *data, qint64 size, QString *reason)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(reason, systemError(errno));
        if (n == 0)
            return fail(reason, systemError(ENOSPC));
        done += n;
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes, QString *reason)
{
    return writeAll(fd, bytes.constData(), bytes.size(), reason);
}

// The producer's bytes into the file fd; the number written in `size`.
bool produceInto(int fd, const Producer &produce, qint64 &size, QString *reason)
{
    Sink sink(fd);
    QString own;
    bool made = false;
    try {
        made = produce(sink, &own);
    } catch (const std::exception &e) {
        return fail(reason, QString::fromUtf8(e.what()));
    }
    if (sink.failed())
        return fail(reason, sink.failure());
    if (!made)
        return fail(reason, own.isEmpty() ? QStringLiteral("the file's content could not be made") : own);
    size = sink.written();
    return true;
}

// The bytes are on the disk: synced, and the file holds exactly `size` bytes.
bool syncAndCheck(int fd, qint64 size, QString *reason)
{
    // A file system that cannot sync (EINVAL) still has the data written.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return fail(reason, systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(reason, systemError(errno));
    if (st.st_size != size)
        return fail(reason, QStringLiteral("%1 of %2 bytes reached the disk").arg(st.st_size).arg(size));
    return true;
}

// Cuts a last line without its line end off the file.
bool cutTornLine(int fd, QString *reason)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(reason, systemError(errno));
    off_t end = st.st_size;
    char last = 0;
    if (end == 0)
        return true;
    if (::pread(fd, &last, 1, end - 1) != 1)
        return fail(reason, systemError(errno));
    if (last == '\n')
        return true;
    constexpr off_t Chunk = 4096;
    char block[Chunk];
    while (end > 0) {
        const off_t from = end > Chunk ? end - Chunk : 0;
        const ssize_t n = ::pread(fd, block, size_t(end - from), from);
        if (n != end - from)
            return fail(reason, n < 0 ? systemError(errno) : QStringLiteral("the file changed while read"));
        for (ssize_t i = n - 1; i >= 0; --i)
            if (block[i] == '\n') {
                end = from + i + 1;
                return ::ftruncate(fd, end) == 0 || fail(reason, systemError(errno));
            }
        end = from;
    }
    return ::ftruncate(fd, 0) == 0 || fail(reason, systemError(errno));
}

// The n-th name for a new file: the name itself, then "-2", "-3", ...
// before its extension.
QString numbered(const QString &folder, const QString &name, int n)
{
    if (n == 1)
        return folder + QLatin1Char('/') + name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool ext = dot > 0;
    return folder + QLatin1Char('/') + (ext ? name.left(dot) : name) + QLatin1Char('-') + QString::number(n) +
           (ext ? name.mid(dot) : QString());
}

constexpr int MaxNumber = 9999;

// Writes a file's bytes into the descriptor; their number in `size`.
using Rewrite = std::function<bool(int fd, qint64 &size, QString *reason)>;

// Puts the file `from` under the first free name of `target` ("-2", "-3",
// ... before the extension), replacing none that another process takes
// meanwhile: renamed without replacing, else linked, else (a file system
// with neither) the bytes that `rewrite` writes into an exclusively
// created file of that name, synced and checked (a failure there removes
// it). `way` tells how: linked or written, `from` is still there too.
// Returns the name, or an empty string with the reason.
QString underFreeName(const QByteArray &from, const QString &target, const Rewrite &rewrite, Way &way,
                      QString *reason)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    way = Way::Rename;
    int code = 0;
    for (int n = 1; n <= MaxNumber; ++n) {
        const QString free = numbered(folder, name, n);
        const QByteArray t = QFile::encodeName(free);
        // The best way the file system has, tried again on the same name
        // with the next when it lacks one.
        while (way != Way::Create) {
            code = publish(way, from.constData(), t.constData());
            if (code == 0)
                return free;
            if (!unsupported(code))
                break;
            way = way == Way::Rename ? Way::Link : Way::Create;
        }
        if (way != Way::Create) {
            if (code == EEXIST)
                continue;
            break;
        }
        Fd made;
        made.fd = ::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (made.fd < 0) {
            code = errno;
            if (code == EEXIST)
                continue;
            break;
        }
        if (beforeRewrite)
            beforeRewrite();
        QString why;
        qint64 size = 0;
        if (rewrite(made.fd, size, &why) && syncAndCheck(made.fd, size, &why) && made.close(&why))
            return free;
        // The name is this save's own: nothing short stays under it.
        ::unlink(t.constData());
        fail(reason, why);
        return {};
    }
    fail(reason, code == EEXIST ? QStringLiteral("no free name") : systemError(code));
    return {};
}

} // namespace

bool replace(const QString &path, const QByteArray &bytes, QString *reason)
{
    return replace(path, [&bytes](Sink &out, QString *) { return out.write(bytes); }, reason);
}

bool replace(const QString &path, const Producer &produce, QString *reason)
{
    // Unbuffered: a buffered QSaveFile meets a full disk only at the flush
    // inside commit(), which then still renames the short file into place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(reason, f.errorString());
    QString why;
    qint64 size = 0;
    if (!produceInto(f.handle(), produce, size, &why) || !syncAndCheck(f.handle(), size, &why)) {
        f.cancelWriting();
        return fail(reason, why);
    }
    if (!f.commit())
        return fail(reason, f.errorString());
    return true;
}

QString createNew(const QString &path, const QByteArray &bytes, QString *reason)
{
    return createNew(path, [&bytes](Sink &out, QString *) { return out.write(bytes); }, reason);
}

QString createNew(const QString &path, const Producer &produce, QString *reason)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    if (name.isEmpty()) {
        fail(reason, QStringLiteral("no file name"));
        return {};
    }

    // The temporary file, hidden beside the target.
    static std::atomic<unsigned> counter{0};
    QByteArray temp;
    Fd out;
    for (int tries = 0; out.fd < 0; ++tries) {
        temp = QFile::encodeName(QStringLiteral("%1/.%2.%3-%4.tmp")
                                     .arg(folder, name)
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(counter.fetch_add(1)));
        out.fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out.fd < 0 && (errno != EEXIST || tries > 100)) {
            fail(reason, systemError(errno));
            return {};
        }
    }
    QString why;
    qint64 size = 0;
    if (!produceInto(out.fd, produce, size, &why) || !syncAndCheck(out.fd, size, &why) || !out.close(&why)) {
        ::unlink(temp.constData());
        fail(reason, why);
        return {};
    }
    Way way = Way::Rename;
    const QString target = underFreeName(
        temp, path, [&](int fd, qint64 &written, QString *r) { return produceInto(fd, produce, written, r); }, way,
        reason);
    // Renamed, the temporary file is the target; else it goes.
    if (target.isEmpty() || way != Way::Rename)
        ::unlink(temp.constData());
    return target;
}

QString keepAside(const QString &path, const QString &kept, QString *reason)
{
    if (const int code = refusedMove.load()) {
        fail(reason, systemError(code));
        return {};
    }
    const QByteArray from = QFile::encodeName(path);
    Way way = Way::Rename;
    const QString target = underFreeName(
        from, kept,
        [&](int fd, qint64 &size, QString *why) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray b = f.readAll();
                if (f.error() == QFileDevice::NoError) {
                    size = b.size();
                    return writeAll(fd, b, why);
                }
            }
            return fail(why, f.errorString());
        },
        way, reason);
    if (target.isEmpty())
        return {};
    if (way != Way::Rename && ::unlink(from.constData()) != 0) {
        // Both names hold it: the kept one goes again, so that the file is
        // never in two places.
        const int code = errno;
        ::unlink(QFile::encodeName(target).constData());
        fail(reason, systemError(code));
        return {};
    }
    return target;
}

bool append(const QString &path, const QByteArray &bytes, QString *reason, Tail tail)
{
    Fd f;
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (f.fd < 0)
        return fail(reason, systemError(errno));
    return (tail == Tail::Keep || cutTornLine(f.fd, reason)) && writeAll(f.fd, bytes, reason) && f.close(reason);
}

bool Appender::append(const QString &path, const QByteArray &bytes, QString *reason,
                      const std::function<QByteArray()> &lead)
{
    if (fd_ >= 0 && path != path_)
        close();
    bool checkTail = false;
    if (fd_ >= 0) {
        // One stat of the name per append: the file there must be the one
        // held. One removed, replaced (a new run's header) or moved aside
        // (kept, backed up, rotated) is let go, and the name opened anew.
        struct stat st {};
        if (::stat(name_.constData(), &st) != 0 || std::uint64_t(st.st_dev) != dev_ ||
            std::uint64_t(st.st_ino) != ino_)
            close();
        else if (st.st_size != size_)
            checkTail = true; // written by someone else meanwhile
    }
    if (fd_ < 0) {
        name_ = QFile::encodeName(path);
        fd_ = ::open(name_.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int code = errno;
            close();
            return fail(reason, systemError(code));
        }
        path_ = path;
        checkTail = true;
    }
    if (checkTail) {
        struct stat st {};
        if (!cutTornLine(fd_, reason) || (::fstat(fd_, &st) != 0 && !fail(reason, systemError(errno)))) {
            close();
            return false;
        }
        size_ = st.st_size;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    const QByteArray out = size_ == 0 && lead ? lead() + bytes : bytes;
    if (!writeAll(fd_, out, reason)) {
        close(); // what reached the file is not known: the next append looks
        return false;
    }
    size_ += out.size();
    return true;
}

void Appender::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = -1;
    path_.clear();
    name_.clear();
}

bool Sink::write(const char *data, qint64 size)
{
    if (failed_)
        return false;
    if (!writeAll(fd_, data, size, &failure_)) {
        failed_ = true;
        return false;
    }
    written_ += size;
    return true;
}

namespace detail {
unsigned setMissing(unsigned calls) { return missing.exchange(calls); }
void setBeforeRewrite(std::function<void()> hook) { beforeRewrite = std::move(hook); }
int setRefusedMove(int code) { return refusedMove.exchange(code); }
} // namespace detail

} // namespace qx::savefile
