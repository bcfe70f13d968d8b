#include "savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString writeFileAtomically(const QString& path, const QByteArray& data)
{
    return writeFileAtomically(path, [&](QIODevice& out) { return out.write(data) == data.size(); });
}

QString writeFileAtomically(const QString& path, const std::function<bool(QIODevice& out)>& produce)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QCoreApplication::translate("savefile", "The folder \"%1\" cannot be created.")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!produce(file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

QString openForReading(QFile& file)
{
    if (QFileInfo(file.fileName()).isDir())
        return QCoreApplication::translate("savefile", "It is a folder, not a file.");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QString();
}

QString readWholeFile(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (const QString reason = openForReading(file); !reason.isEmpty())
        return reason;
    data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return QString();
}
