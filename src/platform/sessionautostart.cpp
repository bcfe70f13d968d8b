#include "platform/sessionautostart.h"

#include "core/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#if defined(Q_OS_MACOS)
#include <QSettings>
#include <QXmlStreamWriter>
#elif defined(Q_OS_WIN)
#include <QSettings>
#endif

namespace platform {

namespace {

#ifndef Q_OS_WIN
QString notWrittenReason(const QString& path, const QString& why) {
    return QCoreApplication::translate("SessionAutostart", "the file %1 could not be written: %2")
        .arg(QDir::toNativeSeparators(path), why);
}

// Takes the entry at `path` away; gone already is fine. An empty text, or why not.
QString removeEntry(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile file(path);
    if (file.remove())
        return {};
    return QCoreApplication::translate("SessionAutostart", "the file %1 could not be removed: %2")
        .arg(QDir::toNativeSeparators(path), file.errorString());
}
#endif

} // namespace

SessionAutostart::SessionAutostart(QString program, QString configFolder)
    : m_program(std::move(program)), m_configFolder(std::move(configFolder)) {}

#if defined(Q_OS_MACOS)

// A launch agent of the user's: launchd starts it at login (RunAtLoad). The
// label is the bundle's identifier; the program is the executable itself
// (inside the bundle), so no `open` is needed in between.
namespace {
const QString kLabel = QStringLiteral("org.example.glimmora");

QByteArray launchAgent(const QString& program) {
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("dict"));
    xml.writeTextElement(QStringLiteral("key"), QStringLiteral("Label"));
    xml.writeTextElement(QStringLiteral("string"), kLabel);
    xml.writeTextElement(QStringLiteral("key"), QStringLiteral("ProgramArguments"));
    xml.writeStartElement(QStringLiteral("array"));
    xml.writeTextElement(QStringLiteral("string"), program);
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("key"), QStringLiteral("RunAtLoad"));
    xml.writeEmptyElement(QStringLiteral("true"));
    xml.writeEndElement(); // dict
    xml.writeEndElement(); // plist
    xml.writeEndDocument();
    return text;
}
} // namespace

QString SessionAutostart::entryPath() const {
    return QDir::home().filePath(QStringLiteral("Library/LaunchAgents/") + kLabel + QStringLiteral(".plist"));
}

bool SessionAutostart::enabled() {
    const QString path = entryPath();
    if (!QFileInfo(path).isFile())
        return false;
    // An agent the user switched off ("Disabled", as launchctl once wrote it)
    // is not loaded at login.
    const QSettings agent(path, QSettings::NativeFormat);
    return !agent.value(QStringLiteral("Disabled"), false).toBool();
}

QString SessionAutostart::setEnabled(bool on) {
    const QString path = entryPath();
    if (on) {
        const QString reason = writeFileAtomically(path, launchAgent(QDir::cleanPath(m_program)));
        return reason.isEmpty() ? QString() : notWrittenReason(path, reason);
    }
    return removeEntry(path);
}

#elif defined(Q_OS_WIN)

// A value in the Run key of the user's registry, named for the program, with
// the quoted path of the program. Task Manager switches such an entry off by
// a value of the same name under Explorer's StartupApproved key; switching
// the start on here removes that value, so the entry counts again.
namespace {
const QString kRunKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kApprovedKey = QStringLiteral(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");
const QString kValueName = QStringLiteral("Glimmora");

QString registryReason(const QSettings& key) {
    return key.status() == QSettings::AccessError
               ? QCoreApplication::translate("SessionAutostart", "access was denied")
               : QCoreApplication::translate("SessionAutostart", "the key is not readable");
}
} // namespace

QString SessionAutostart::entryPath() const {
    return kRunKey + QLatin1Char('\\') + kValueName;
}

bool SessionAutostart::enabled() {
    const QSettings run(kRunKey, QSettings::NativeFormat);
    return !run.value(kValueName).toString().trimmed().isEmpty();
}

QString SessionAutostart::setEnabled(bool on) {
    QSettings run(kRunKey, QSettings::NativeFormat);
    if (on) {
        const QString command =
            QLatin1Char('"') + QDir::toNativeSeparators(QDir::cleanPath(m_program)) + QLatin1Char('"');
        run.setValue(kValueName, command);
    } else {
        run.remove(kValueName);
    }
    run.sync();
    if (run.status() != QSettings::NoError)
        return (on ? QCoreApplication::translate("SessionAutostart",
                                                 "the registry value %1 could not be written: %2")
                   : QCoreApplication::translate("SessionAutostart",
                                                 "the registry value %1 could not be removed: %2"))
            .arg(entryPath(), registryReason(run));
    if (on) {
        QSettings approved(kApprovedKey, QSettings::NativeFormat);
        approved.remove(kValueName);
        approved.sync();
    }
    return {};
}

#else

// The free desktops (GNOME, KDE Plasma, Xfce, LXQt, ...) start every desktop
// entry in $XDG_CONFIG_HOME/autostart/ at login, unless it is hidden.
namespace {

// The path as one argument of Exec: quoted when it holds a reserved
// character, with `"`, `` ` ``, `$` and `\` escaped inside the quotes; `%`
// doubled, since it would start a field code. Then the escapes of any
// string value: a backslash is doubled again, so a literal backslash in a
// quoted argument is written as four.
QString execValue(const QString& program) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    static const QString escapedInQuotes = QStringLiteral("\"`$\\");
    const bool quoted =
        std::any_of(program.cbegin(), program.cend(), [](QChar c) { return reserved.contains(c); });
    QString argument;
    for (const QChar c : program) {
        if (quoted && escapedInQuotes.contains(c))
            argument += QLatin1Char('\\');
        argument += c;
    }
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (quoted)
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    QString value;
    for (const QChar c : std::as_const(argument)) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QByteArray desktopEntry(const QString& program) {
    // Name, icon and categories as in the entry the program is installed with
    // (data/glimmora.desktop).
    QByteArray text("[Desktop Entry]\n"
                    "Type=Application\n"
                    "Name=Glimmora\n"
                    "Comment=Learn pairs of texts by flashing them across the screen while you work\n");
    text += "Exec=" + execValue(program).toUtf8() + '\n';
    text += "Icon=glimmora\n"
            "Terminal=false\n"
            "Categories=Education;\n"
            "X-GNOME-Autostart-enabled=true\n";
    return text;
}

// A boolean as GLib reads it (the desktops that use GLib read it so; the
// others know only "true" and "false").
std::optional<bool> booleanValue(QByteArrayView value) {
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    return std::nullopt;
}

// Whether the desktops start the entry: not hidden (which every desktop
// honours, and which stands for a deleted entry), and not switched off in
// GNOME's own key (which GNOME's and some other desktops' settings write).
// A key given twice counts with its last value.
bool startsWithSession(const QByteArray& entry) {
    bool inMainGroup = false;
    bool hidden = false;
    bool gnomeEnabled = true;
    for (const QByteArray& rawLine : entry.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inMainGroup || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden")
            hidden = booleanValue(value).value_or(false);
        else if (key == "X-GNOME-Autostart-enabled")
            gnomeEnabled = booleanValue(value).value_or(true);
    }
    return !hidden && gnomeEnabled;
}

// A desktop entry is a few hundred bytes; whatever is far larger is not one.
constexpr qint64 kMaxEntryBytes = 1024 * 1024;

} // namespace

QString SessionAutostart::entryPath() const {
    return QDir(m_configFolder).filePath(QStringLiteral("autostart/glimmora.desktop"));
}

bool SessionAutostart::enabled() {
    QByteArray entry;
    if (!readWholeFile(entryPath(), entry, kMaxEntryBytes).isEmpty())
        return false;
    return startsWithSession(entry);
}

QString SessionAutostart::setEnabled(bool on) {
    const QString path = entryPath();
    if (on) {
        // An entry of the user's own is replaced by ours, so that it is
        // neither hidden nor switched off.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (folder.exists() && !folder.isDir())
            return notWrittenReason(
                path, QCoreApplication::translate("SessionAutostart",
                                                  "%1 is in the way; it is a file, not a folder.")
                          .arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
        const QString reason = writeFileAtomically(path, desktopEntry(QDir::cleanPath(m_program)));
        return reason.isEmpty() ? QString() : notWrittenReason(path, reason);
    }
    return removeEntry(path);
}

#endif

} // namespace platform
