#include "core/settings.h"

#include "core/savefile.h"

#include <algorithm>
#include <limits>

bool isKeyword(QStringView text, QLatin1StringView keyword) {
    return text.compare(keyword, Qt::CaseInsensitive) == 0;
}

QList<Directive> parseDirectives(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = QString::fromUtf8(bytes);
    QList<Directive> out;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).sliced(pos, end - pos);
        pos = end + 1;
        if (end < n && text[end] == u'\r' && pos < n && text[pos] == u'\n')
            ++pos;
        if (line.startsWith(u'\''))
            continue;
        if (!line.startsWith(u'#'))
            break; // any other line, an empty one included, ends the reading
        const qsizetype space = line.indexOf(u' ');
        if (space < 0)
            continue;
        out.append(
            Directive{line.sliced(1, space - 1).toString().toLower(), line.sliced(space + 1).toString()});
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
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) {
        negative = field[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    bool any = false;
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

int leastPeriod(int partATime, int partBTime) {
    return partATime + partBTime + kClearAfterPartB;
}

namespace {

QString number(int value) {
    return QString::number(value);
}

int firstNumber(const QString& value) {
    return directiveNumber(directiveField(value, 1));
}

// One directive of the file: its name as written, its value for a first
// start, how it is read into the record, how it is brought into the range
// the program works with, and how it is written. The table's order is the
// order of the lines in the file and of the settling (the period after the
// two on-screen times).
struct DirectiveRule {
    QLatin1StringView name;
    QLatin1StringView firstStart;
    void (*read)(Settings& s, const QString& value);
    void (*settle)(Settings& s);
    QString (*write)(const Settings& s);
};

void keepAsRead(Settings&) {}

// The keywords of the texts, as the file spells them.
constexpr QLatin1StringView kRandom("Random");
constexpr QLatin1StringView kStepThrough("StepThrough");
constexpr QLatin1StringView kTrue("True");
constexpr QLatin1StringView kFalse("False");
struct FontSizeKeyword {
    FontSize size;
    QLatin1StringView keyword;
};
constexpr FontSizeKeyword kFontSizes[] = {
    {FontSize::Normal, QLatin1StringView("Normal")},
    {FontSize::UpOne, QLatin1StringView("UpOne")},
    {FontSize::DownOne, QLatin1StringView("DownOne")},
};

// The font size a text names, ignoring case; none for any other text.
std::optional<FontSize> fontSizeNamed(QStringView text) {
    for (const FontSizeKeyword& k : kFontSizes)
        if (isKeyword(text, k.keyword))
            return k.size;
    return std::nullopt;
}

QString keywordOf(FontSize size) {
    for (const FontSizeKeyword& k : kFontSizes)
        if (k.size == size)
            return k.keyword;
    return kFontSizes[0].keyword;
}

// Red, green and blue from "r,g,b", each brought into 0 to 255; a missing one is 0.
QColor colorOf(const QString& text) {
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(directiveNumber(directiveField(text, i + 1)), 0, 255);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// The text as read when there is one, no longer than kMaxKeptSpelling, and
// it still holds (`holds` says so), else `spelled`.
template <typename Holds>
QString asReadOr(const std::optional<QString>& asRead, Holds holds, const QString& spelled) {
    return asRead && asRead->size() <= Settings::kMaxKeptSpelling && holds(*asRead) ? *asRead : spelled;
}

const DirectiveRule kRules[] = {
    {QLatin1StringView("Window1Position"), QLatin1StringView("70,10"),
     [](Settings& s, const QString& v) {
         s.windowTop = directiveNumber(directiveField(v, 1));
         s.windowLeft = directiveNumber(directiveField(v, 2));
     },
     keepAsRead,
     [](const Settings& s) -> QString { return number(s.windowTop) + u',' + number(s.windowLeft); }},
    {QLatin1StringView("AOnscreenTime"), QLatin1StringView("5000"),
     [](Settings& s, const QString& v) { s.partATime = firstNumber(v); },
     [](Settings& s) { s.partATime = std::clamp(s.partATime, kShortestOnScreen, kLongestOnScreen); },
     [](const Settings& s) { return number(s.partATime); }},
    {QLatin1StringView("BOnScreenTime"), QLatin1StringView("2000"),
     [](Settings& s, const QString& v) { s.partBTime = firstNumber(v); },
     [](Settings& s) { s.partBTime = std::clamp(s.partBTime, kShortestOnScreen, kLongestOnScreen); },
     [](const Settings& s) { return number(s.partBTime); }},
    {QLatin1StringView("PeriodBetweenFlashes"), QLatin1StringView("10000"),
     [](Settings& s, const QString& v) { s.period = firstNumber(v); },
     [](Settings& s) {
         s.period = std::clamp(s.period, kShortestPeriod, kLongestPeriod);
         s = withPeriodRule(s);
     },
     [](const Settings& s) { return number(s.period); }},
    // Any mode but Random is Step Through; only Random keeps its spelling.
    {QLatin1StringView("RandomSeqMode"), QLatin1StringView("Random"),
     [](Settings& s, const QString& v) {
         s.asRead.mode = directiveField(v, 1);
         s.mode = isKeyword(*s.asRead.mode, kRandom) ? SelectionMode::Random : SelectionMode::StepThrough;
     },
     keepAsRead,
     [](const Settings& s) {
         const bool random = s.mode == SelectionMode::Random;
         return asReadOr(
             s.asRead.mode, [&](const QString& t) { return random && isKeyword(t, kRandom); },
             random ? kRandom : kStepThrough);
     }},
    {QLatin1StringView("RGBcolor"), QLatin1StringView("0,0,0"),
     [](Settings& s, const QString& v) {
         s.asRead.color = v;
         s.color = colorOf(v);
     },
     keepAsRead,
     [](const Settings& s) {
         return asReadOr(
             s.asRead.color, [&](const QString& t) { return colorOf(t).rgb() == s.color.rgb(); },
             QStringLiteral("%1,%2,%3").arg(s.color.red()).arg(s.color.green()).arg(s.color.blue()));
     }},
    // Anything but True is not bold; only True keeps its spelling.
    {QLatin1StringView("MyFontBold"), QLatin1StringView("True"),
     [](Settings& s, const QString& v) {
         s.asRead.bold = directiveField(v, 1);
         s.bold = isKeyword(*s.asRead.bold, kTrue);
     },
     keepAsRead,
     [](const Settings& s) {
         return asReadOr(
             s.asRead.bold, [&](const QString& t) { return s.bold && isKeyword(t, kTrue); }, s.bold ? kTrue : kFalse);
     }},
    // A text that names no size is the first size, and keeps its spelling as
    // the first size does; the other two are written in their own.
    {QLatin1StringView("MyFontSize"), QLatin1StringView("Normal"),
     [](Settings& s, const QString& v) {
         s.asRead.fontSize = v;
         s.fontSize = fontSizeNamed(v).value_or(FontSize::Normal);
     },
     keepAsRead,
     [](const Settings& s) {
         return asReadOr(
             s.asRead.fontSize,
             [&](const QString& t) {
                 return s.fontSize == FontSize::Normal &&
                        fontSizeNamed(t).value_or(FontSize::Normal) == FontSize::Normal;
             },
             keywordOf(s.fontSize));
     }},
};

} // namespace

Settings Settings::defaults() {
    Settings s;
    for (const DirectiveRule& rule : kRules)
        rule.read(s, rule.firstStart);
    return s;
}

Settings emptySettings() {
    Settings s;
    for (const DirectiveRule& rule : kRules)
        rule.read(s, QString());
    return s;
}

void applyDirectives(const QList<Directive>& directives, Settings& settings) {
    for (const Directive& d : directives) {
        for (const DirectiveRule& rule : kRules) {
            if (isKeyword(d.name, rule.name)) {
                rule.read(settings, d.value);
                break;
            }
        }
    }
}

QByteArray serializeSettings(const Settings& settings) {
    QString out;
    for (const DirectiveRule& rule : kRules)
        out += u'#' + rule.name + u' ' + rule.write(settings) + u'\n';
    return out.toUtf8();
}

Settings settle(Settings settings) {
    for (const DirectiveRule& rule : kRules)
        rule.settle(settings);
    return settings;
}

Settings withPeriodRule(Settings settings) {
    settings.period = std::max(settings.period, leastPeriod(settings.partATime, settings.partBTime));
    return settings;
}

Settings readSettingsFile(const QString& path) {
    QByteArray bytes;
    if (path.isEmpty() || !readWholeFile(path, bytes).isEmpty())
        return Settings::defaults();
    Settings settings = emptySettings();
    applyDirectives(parseDirectives(bytes), settings);
    return settings;
}

QString writeSettingsFile(const QString& path, const Settings& settings) {
    return writeFileAtomically(path, serializeSettings(settings));
}
