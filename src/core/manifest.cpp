/*
 * Finds the update details in a manifest's text by plain searching, tells whether the published
 * version equals the running one, and words the upgrade message. read() makes one independent
 * value() search for each element, so their order is free. The version check knows only equal or
 * different: an older published version is as different as a newer one.
 */
#include "core/manifest.h"

#include <QStringList>

#include <limits>

namespace Manifest {

std::optional<QString> value(QStringView source, QStringView name) {
    const QString open = u'<' + name.toString() + u'>';
    const QString close = QStringLiteral("</") + name.toString() + u'>';
    const qsizetype start = source.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0)
        return std::nullopt;
    // The closing tag is sought only from here on, so a stray one earlier is passed over. In
    // "<Free>Yes</Free>" the value starts at 6, the closing tag at 9, and three characters are
    // returned.
    const qsizetype from = start + open.size();
    const qsizetype end = source.indexOf(close, from, Qt::CaseInsensitive);
    if (end < 0)
        return std::nullopt;
    return source.sliced(from, end - from).toString();
}

std::optional<Contents> read(QStringView source) {
    const std::optional<QString> version = value(source, u"CurrentVersion");
    if (!version)
        return std::nullopt;
    Contents c;
    c.version = *version;
    c.description = value(source, u"Description").value_or(QString());
    // The value comes untrimmed, so "yes" is free but " Yes " is not, and neither is a missing
    // element.
    c.free =
        value(source, u"Free").value_or(QString()).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    return c;
}

namespace {

// The number a field starts with; 0 when it starts with no digit. A number
// too large for an int counts as the largest int.
qint64 leadingNumber(QStringView field) {
    qint64 n = 0;
    for (QChar c : field) {
        if (c < u'0' || c > u'9')
            break;
        // Capping at every digit keeps the next multiplication far inside qint64, however long the
        // field: "5000000000" ends as 2147483647.
        n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), std::numeric_limits<int>::max());
    }
    return n;
}

} // namespace

bool isRunningVersion(QStringView published, int major, int minor, int patch) {
    const QList<QStringView> fields = published.split(u'.');
    const int running[] = {major, minor, patch};
    for (int i = 0; i < 3; ++i) {
        // Fields compare as numbers: "3.1" equals 3.1.0 because the missing field counts as 0, and
        // so does "3.1.0-beta", while "3.10.0" differs in its second field.
        const qint64 field = i < fields.size() ? leadingNumber(fields.at(i)) : 0;
        if (field != running[i])
            return false;
    }
    return true;
}

QString upgradeMessage(const QString& published, const QString& running, bool free) {
    return QStringLiteral("Version ") + published + QStringLiteral(" is now available. ") +
           QStringLiteral("(You are using version ") + running + QStringLiteral(".) ") +
           (free
                ? QStringLiteral(
                      "This is a free upgrade. Would you like to automatically download this update "
                      "(using your web browser)?")
                : QStringLiteral("This is a paid upgrade. Would you like to automatically download the trial "
                                 "version (using your web browser)?"));
}

} // namespace Manifest
