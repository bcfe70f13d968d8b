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

int fontSizeIndex(QStringView stored) {
    for (size_t i = 0; i < kFontSizes.size(); ++i)
        if (isKeyword(stored, kFontSizes[i].stored))
            return int(i);
    return -1;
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
    {QLatin1StringView("RandomSeqMode"), QLatin1StringView("Random"),
     [](Settings& s, const QString& v) { s.mode = directiveField(v, 1); },
     [](Settings& s) {
         if (s.selectionMode() == SelectionMode::StepThrough)
             s.mode = QStringLiteral("StepThrough");
     },
     [](const Settings& s) { return s.mode; }},
    {QLatin1StringView("RGBcolor"), QLatin1StringView("0,0,0"),
     [](Settings& s, const QString& v) { s.color = v; }, keepAsRead,
     [](const Settings& s) { return s.color; }},
    {QLatin1StringView("MyFontBold"), QLatin1StringView("True"),
     [](Settings& s, const QString& v) { s.bold = directiveField(v, 1); },
     [](Settings& s) {
         if (!s.isBold())
             s.bold = QStringLiteral("False");
     },
     [](const Settings& s) { return s.bold; }},
    {QLatin1StringView("MyFontSize"), QLatin1StringView("Normal"),
     [](Settings& s, const QString& v) { s.fontSize = v; },
     [](Settings& s) {
         // The first step is what the font size box starts with: choosing
         // another one stores it in its own spelling.
         if (const int i = fontSizeIndex(s.fontSize); i > 0)
             s.fontSize = kFontSizes[size_t(i)].stored;
     },
     [](const Settings& s) { return s.fontSize; }},
};

} // namespace

Settings Settings::defaults() {
    Settings s;
    for (const DirectiveRule& rule : kRules)
        rule.read(s, rule.firstStart);
    return s;
}

SelectionMode Settings::selectionMode() const {
    return isKeyword(mode, QLatin1StringView("Random")) ? SelectionMode::Random : SelectionMode::StepThrough;
}

bool Settings::isBold() const {
    return isKeyword(bold, QLatin1StringView("True"));
}

std::array<int, 3> Settings::rgb() const {
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = std::clamp(directiveNumber(directiveField(color, i + 1)), 0, 255);
    return out;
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

Settings settled(Settings settings) {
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
    Settings settings;
    applyDirectives(parseDirectives(bytes), settings);
    return settings;
}

QString writeSettingsFile(const QString& path, const Settings& settings) {
    return writeFileAtomically(path, serializeSettings(settings));
}
