/*
 * Turns the bytes of a settings file into a SettingsValues and back. parseDirectives cuts the
 * bytes into name and text pairs, applyDirectives stores them in the matching fields by way of
 * directiveField and directiveNumber, and serializeSettings writes the lines again. A field with
 * no directive keeps what it held, so the caller chooses the starting values. Numbers are limited
 * here only to what an int holds, and keyword texts are stored without being checked.
 */
#include "settingsfile.h"

#include <limits>

QList<directiveClass> parseDirectives(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = QString::fromUtf8(bytes);
    QList<directiveClass> out;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).sliced(pos, end - pos);
        pos = end + 1;
        // CR LF counts as one line end. Were the LF left behind, it would read as an empty line
        // and stop the loop.
        if (end < n && text[end] == u'\r' && pos < n && text[pos] == u'\n')
            ++pos;
        if (line.startsWith(u'\''))
            continue;
        if (!line.startsWith(u'#'))
            break; // any other line, an empty one included, ends the reading
        const qsizetype space = line.indexOf(u' ');
        if (space < 0)
            continue;
        // With "#RGBcolor 0,0,0" the space is at index 9, so the name is the 8 characters from
        // index 1. Both members are strings, so swapping these two initialisers would still
        // compile.
        out.append(directiveClass{line.sliced(space + 1).toString(),
                                  line.sliced(1, space - 1).toString().toLower()});
    }
    return out;
}

QString directiveField(const QString& text, int n) {
    const QStringList fields = text.split(u',');
    return n >= 1 && n <= fields.size() ? fields.at(n - 1) : QString();
}

int directiveNumber(const QString& field) {
    qsizetype i = 0;
    bool negative = false;
    // Blanks are not skipped: the second field of "70, 10" is " 10", which gives 0.
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) {
        negative = field[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    bool any = false;
    // One more than the largest int, so that -2147483648 can still be formed. Capping at every
    // digit also keeps the multiplication by 10 inside 64 bits, however many digits follow.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        any = true;
        value = std::min(limit, value * 10 + (field[i].unicode() - u'0'));
    }
    if (!any)
        return 0;
    if (negative)
        return int(std::max<qint64>(-value, std::numeric_limits<int>::min()));
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

SettingsValues SettingsValues::defaults() {
    // Values go by position and must follow the field order of SettingsValues: top 70, then left
    // 10.
    return SettingsValues{70,
                          10,
                          5000,
                          2000,
                          10000,
                          QStringLiteral("Random"),
                          QStringLiteral("0,0,0"),
                          QStringLiteral("True"),
                          QStringLiteral("Normal")};
}

void applyDirectives(const QList<directiveClass>& directives, SettingsValues& v) {
    auto is = [](const directiveClass& d, const char* name) {
        // Parsed names arrive in lower case while the literals below are in mixed case, so an
        // exact comparison would miss them.
        return d.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    for (const directiveClass& d : directives) {
        if (is(d, "Window1Position")) {
            v.window1Top = directiveNumber(directiveField(d.text, 1));
            v.window1Left = directiveNumber(directiveField(d.text, 2));
        } else if (is(d, "AOnscreenTime")) {
            v.aOnscreenTime = directiveNumber(directiveField(d.text, 1));
        } else if (is(d, "BOnScreenTime")) {
            v.bOnScreenTime = directiveNumber(directiveField(d.text, 1));
        } else if (is(d, "PeriodBetweenFlashes")) {
            v.periodBetweenFlashes = directiveNumber(directiveField(d.text, 1));
        } else if (is(d, "RandomSeqMode")) {
            v.randomSeqMode = directiveField(d.text, 1);
        } else if (is(d, "RGBcolor")) {
            // The commas belong to the value, so the whole text is kept; field 1 of "0,0,0" would
            // be just "0".
            v.rgbColor = d.text;
        } else if (is(d, "MyFontBold")) {
            v.myFontBold = directiveField(d.text, 1);
        } else if (is(d, "MyFontSize")) {
            v.myFontSize = d.text;
        }
    }
}

QByteArray serializeSettings(const SettingsValues& v) {
    QString out;
    out += QStringLiteral("#Window1Position %1,%2\n").arg(v.window1Top).arg(v.window1Left);
    out += QStringLiteral("#AOnscreenTime %1\n").arg(v.aOnscreenTime);
    out += QStringLiteral("#BOnScreenTime %1\n").arg(v.bOnScreenTime);
    out += QStringLiteral("#PeriodBetweenFlashes %1\n").arg(v.periodBetweenFlashes);
    // Texts go out as they were read, "random" included, whereas a time read as "5000.7" comes out
    // as 5000.
    out += QStringLiteral("#RandomSeqMode ") + v.randomSeqMode + u'\n';
    out += QStringLiteral("#RGBcolor ") + v.rgbColor + u'\n';
    out += QStringLiteral("#MyFontBold ") + v.myFontBold + u'\n';
    out += QStringLiteral("#MyFontSize ") + v.myFontSize + u'\n';
    return out.toUtf8();
}
