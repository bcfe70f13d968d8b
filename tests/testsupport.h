#pragma once

// What several test programs share: names for failed comparisons, and a small
// file system of a test's own.

#include "core/settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest/qtestcase.h>

#include <optional>

// Failed comparisons name the font size.
inline char* toString(FontSize size) {
    switch (size) {
    case FontSize::Normal:
        return qstrdup("Normal");
    case FontSize::UpOne:
        return qstrdup("UpOne");
    case FontSize::DownOne:
        return qstrdup("DownOne");
    }
    return qstrdup("?");
}

inline char* toString(const std::optional<FontSize>& size) {
    return size ? toString(*size) : qstrdup("no size");
}

// A tmpfs mounted on `folder` with mount's `options` (its size, "ro", its
// mode) for as long as it lives: Linux, as root. Where it cannot be
// mounted, whyNot() says why, for the test to skip.
class TmpfsMount {
public:
    TmpfsMount(const QString& folder, const QString& options) : m_folder(folder) {
        QDir().mkpath(folder);
#ifdef Q_OS_LINUX
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              options, QStringLiteral("tmpfs"), folder});
        m_mounted = mount.waitForFinished(10000) && mount.exitCode() == 0;
        m_why = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
        if (m_why.isEmpty() && !m_mounted)
            m_why = mount.errorString();
#else
        Q_UNUSED(options);
        m_why = QStringLiteral("a tmpfs is mounted only on Linux");
#endif
    }
    ~TmpfsMount() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_why; }

    // Writes zeros until no byte more fits; false when nothing could be written.
    bool fill() const {
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, '\0');
        while (filler.write(block) > 0) {
        }
        while (filler.write(block.left(1)) > 0) {
        }
        return true;
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};
