#include "core/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString writeFileAtomically(const QString& path, const QByteArray& data) {
    return writeFileAtomically(path, [&](QIODevice& out) { return out.write(data) == data.size(); });
}

namespace {

QString notAFileReason() {
    return QCoreApplication::translate("savefile", "It is a pipe, a device or a socket, not a file.");
}

} // namespace

QString writeTarget(const QString& path, QString* target) {
    // A link is followed to the file it names, so that the link stays a link;
    // a link to nothing, or to something that is not a regular file (a
    // device, a pipe), is refused rather than replaced by a file.
    QFileInfo info(path);
    QString resolved = path;
    if (info.isSymLink()) {
        resolved = info.symLinkTarget();
        const QFileInfo final(resolved);
        if (!final.exists())
            return QCoreApplication::translate("savefile",
                                               "It is a link to \"%1\", which does not exist.")
                .arg(QDir::toNativeSeparators(resolved));
        info = final;
    }
    if (info.isDir())
        return QCoreApplication::translate("savefile", "It is a folder, not a file.");
    if (info.exists() && !info.isFile())
        return notAFileReason();
    if (target)
        *target = resolved;
    return QString();
}

QString writeFileAtomically(const QString& path, const std::function<bool(QIODevice& out)>& produce) {
    QString target;
    if (const QString reason = writeTarget(path, &target); !reason.isEmpty())
        return reason;
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return QCoreApplication::translate("savefile", "The folder \"%1\" cannot be created.")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!produce(file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // Every byte must be on the disk before the new file replaces the old one:
    // commit() alone can report success after its last write failed (a full
    // disk), having put a short file in place of a whole one.
    const qint64 written = file.pos();
    if (!file.flush() || file.error() != QFileDevice::NoError || file.size() != written) {
        QString reason = file.errorString();
        if (file.error() == QFileDevice::NoError || reason.isEmpty())
            reason = QCoreApplication::translate("savefile", "Not all of it could be written (is the disk full?).");
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

QString fileTooLargeReason(qint64 maxBytes) {
    constexpr qint64 kMiB = 1024 * 1024;
    if (maxBytes >= kMiB && maxBytes % kMiB == 0)
        return QCoreApplication::translate("savefile", "The file is larger than %1 MB.").arg(maxBytes / kMiB);
    return QCoreApplication::translate("savefile", "The file is larger than %1 bytes.").arg(maxBytes);
}

QString readableProblem(const QString& path, qint64 maxBytes) {
    // The type is checked before any open, since opening a pipe for reading
    // blocks until something writes to it. QFileInfo follows links, so a link
    // is judged by its target. A missing file is left to the open, which
    // gives the system's reason.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return QCoreApplication::translate("savefile", "It is a link to \"%1\", which does not exist.")
            .arg(QDir::toNativeSeparators(info.symLinkTarget()));
    if (info.isDir())
        return QCoreApplication::translate("savefile", "It is a folder, not a file.");
    if (info.exists() && !info.isFile())
        return notAFileReason();
    if (info.exists() && info.size() > maxBytes)
        return fileTooLargeReason(maxBytes);
    return QString();
}

QString openForReading(QFile& file, qint64 maxBytes) {
    if (const QString reason = readableProblem(file.fileName(), maxBytes); !reason.isEmpty())
        return reason;
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // What was opened may differ from what was checked, if the file was
    // replaced meanwhile: judge the open file too.
    if (file.isSequential()) {
        file.close();
        return notAFileReason();
    }
    if (file.size() > maxBytes) {
        file.close();
        return fileTooLargeReason(maxBytes);
    }
    return QString();
}

QString readInPieces(QFile& file, const std::function<void(QByteArrayView piece)>& take, qint64 maxBytes) {
    constexpr qint64 kPiece = 1 << 20;
    QByteArray buffer(maxBytes < kPiece ? maxBytes + 1 : kPiece, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // Never more than one byte past the limit, however long the file.
        const qint64 left = maxBytes - total;
        const qint64 got = file.read(buffer.data(), left < buffer.size() ? left + 1 : buffer.size());
        if (got < 0)
            return file.errorString();
        if (got == 0)
            return QString();
        total += got;
        if (total > maxBytes)
            return fileTooLargeReason(maxBytes);
        take(QByteArrayView(buffer.constData(), got));
    }
}

QString readWholeFile(const QString& path, QByteArray& data, qint64 maxBytes) {
    QFile file(path);
    if (const QString reason = openForReading(file, maxBytes); !reason.isEmpty())
        return reason;
    QByteArray bytes;
    bytes.reserve(file.size());
    const QString reason = readInPieces(
        file, [&](QByteArrayView piece) { bytes.append(piece); }, maxBytes);
    if (!reason.isEmpty())
        return reason;
    data = std::move(bytes);
    return QString();
}
