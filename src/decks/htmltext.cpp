#include "decks/htmltext.h"

#include <QBitArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace {

// The named character references that flashcard fields actually hold: the
// markup characters, spaces and dashes, quotation marks, the Latin-1 letters
// and signs, and a few typographic ones. Others stay as written.
struct NamedReference {
    const char* name;
    char32_t codePoint;
};

constexpr NamedReference kNamedReferences[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},     {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009}, {"ndash", 0x2013},
    {"mdash", 0x2014},  {"hellip", 0x2026}, {"bull", 0x2022},   {"middot", 0xB7},   {"laquo", 0xAB},
    {"raquo", 0xBB},    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},  {"euro", 0x20AC},
    {"cent", 0xA2},     {"pound", 0xA3},    {"yen", 0xA5},      {"curren", 0xA4},   {"copy", 0xA9},
    {"reg", 0xAE},      {"trade", 0x2122},  {"deg", 0xB0},      {"plusmn", 0xB1},   {"times", 0xD7},
    {"divide", 0xF7},   {"minus", 0x2212},  {"micro", 0xB5},    {"para", 0xB6},     {"sect", 0xA7},
    {"iexcl", 0xA1},    {"iquest", 0xBF},   {"brvbar", 0xA6},   {"not", 0xAC},      {"shy", 0xAD},
    {"macr", 0xAF},     {"acute", 0xB4},    {"cedil", 0xB8},    {"uml", 0xA8},      {"ordf", 0xAA},
    {"ordm", 0xBA},     {"sup1", 0xB9},     {"sup2", 0xB2},     {"sup3", 0xB3},     {"frac14", 0xBC},
    {"frac12", 0xBD},   {"frac34", 0xBE},   {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},
    {"darr", 0x2193},   {"harr", 0x2194},   {"le", 0x2264},     {"ge", 0x2265},     {"ne", 0x2260},
    {"asymp", 0x2248},  {"infin", 0x221E},  {"Agrave", 0xC0},   {"Aacute", 0xC1},   {"Acirc", 0xC2},
    {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Aring", 0xC5},    {"AElig", 0xC6},    {"Ccedil", 0xC7},
    {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},    {"Euml", 0xCB},     {"Igrave", 0xCC},
    {"Iacute", 0xCD},   {"Icirc", 0xCE},    {"Iuml", 0xCF},     {"ETH", 0xD0},      {"Ntilde", 0xD1},
    {"Ograve", 0xD2},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"Oslash", 0xD8},   {"Ugrave", 0xD9},   {"Uacute", 0xDA},   {"Ucirc", 0xDB},    {"Uuml", 0xDC},
    {"Yacute", 0xDD},   {"THORN", 0xDE},    {"szlig", 0xDF},    {"agrave", 0xE0},   {"aacute", 0xE1},
    {"acirc", 0xE2},    {"atilde", 0xE3},   {"auml", 0xE4},     {"aring", 0xE5},    {"aelig", 0xE6},
    {"ccedil", 0xE7},   {"egrave", 0xE8},   {"eacute", 0xE9},   {"ecirc", 0xEA},    {"euml", 0xEB},
    {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},    {"iuml", 0xEF},     {"eth", 0xF0},
    {"ntilde", 0xF1},   {"ograve", 0xF2},   {"oacute", 0xF3},   {"ocirc", 0xF4},    {"otilde", 0xF5},
    {"ouml", 0xF6},     {"oslash", 0xF8},   {"ugrave", 0xF9},   {"uacute", 0xFA},   {"ucirc", 0xFB},
    {"uuml", 0xFC},     {"yacute", 0xFD},   {"thorn", 0xFE},    {"yuml", 0xFF},     {"Yuml", 0x178},
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},  {"fnof", 0x192},
    {"circ", 0x2C6},    {"tilde", 0x2DC},
};

constexpr int kLongestReferenceName = 8;

// The table sorted by name, once, for a binary search.
const auto& sortedReferences() {
    static const auto sorted = [] {
        std::array<NamedReference, std::size(kNamedReferences)> table;
        std::copy(std::begin(kNamedReferences), std::end(kNamedReferences), table.begin());
        std::sort(table.begin(), table.end(), [](const NamedReference& a, const NamedReference& b) {
            return std::strcmp(a.name, b.name) < 0;
        });
        return table;
    }();
    return sorted;
}

char32_t namedReference(const char* name) {
    const auto& table = sortedReferences();
    const auto it =
        std::lower_bound(table.begin(), table.end(), name, [](const NamedReference& entry, const char* key) {
            return std::strcmp(entry.name, key) < 0;
        });
    return it != table.end() && std::strcmp(it->name, name) == 0 ? it->codePoint : 0;
}

bool isAsciiLetter(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char16_t c) {
    return c >= '0' && c <= '9';
}

char16_t asciiLower(char16_t c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
}

// White space that collapses to one space: ASCII's, the no-break space and
// the line and paragraph separators (the result is one line).
bool isCollapsibleSpace(char16_t c) {
    if (c < 0x80)
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    return c == 0xA0 || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Tags that end a line or a block of text: the words on either side of
// them are apart.
bool breaksText(const char* name) {
    static constexpr const char* kBreaking[] = {
        "address", "article", "aside", "blockquote", "br",         "caption", "dd",     "details", "dialog",
        "div",     "dl",      "dt",    "fieldset",   "figcaption", "figure",  "footer", "form",    "h1",
        "h2",      "h3",      "h4",    "h5",         "h6",         "header",  "hr",     "li",      "main",
        "nav",     "ol",      "p",     "pre",        "section",    "summary", "table",  "tbody",   "td",
        "tfoot",   "th",      "thead", "tr",         "ul",
    };
    // (in alphabetical order, for the binary search)
    return std::binary_search(std::begin(kBreaking), std::end(kBreaking), name,
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

// Writes the text, one space for each run of white space, none at either
// end. The text is never longer than the HTML it comes from (a space stands
// for at least one character, a decoded character for its reference), so
// it is written straight into a buffer of that size.
class LineWriter {
public:
    explicit LineWriter(qsizetype capacity) : m_text(capacity, Qt::Uninitialized) { m_data = m_text.data(); }

    void space() { m_spacePending = m_length > 0; }
    void character(char16_t c) {
        if (isCollapsibleSpace(c)) {
            space();
            return;
        }
        if (m_spacePending) {
            m_data[m_length++] = u' ';
            m_spacePending = false;
        }
        m_data[m_length++] = c;
    }
    void codePoint(char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            character(QChar::highSurrogate(c));
            character(QChar::lowSurrogate(c));
        } else {
            character(char16_t(c));
        }
    }
    QString take() {
        m_text.truncate(m_length);
        return std::move(m_text);
    }

private:
    QString m_text;
    QChar* m_data = nullptr;
    qsizetype m_length = 0;
    bool m_spacePending = false;
};

class HtmlToText {
public:
    explicit HtmlToText(QStringView html) : m_html(html), m_out(html.size()) {}

    QString run() {
        const qsizetype size = m_html.size();
        while (m_pos < size) {
            const char16_t c = m_html[m_pos].unicode();
            if (c == '<' && tag())
                continue;
            if (c == '&' && reference())
                continue;
            if (c == '[' && soundReference())
                continue;
            m_out.character(c);
            ++m_pos;
        }
        return m_out.take();
    }

private:
    char16_t at(qsizetype i) const { return i < m_html.size() ? m_html[i].unicode() : 0; }

    // Where the '>' that ends a tag whose name ends at `from` is, or -1.
    // Quoted attribute values may hold a '>'; when a quote is never closed,
    // or no '>' stands outside quotes, the first '>' ends the tag.
    //
    // A scan that finds its '>' is the tag's length, which the text then
    // skips. One that does not would read the rest of the text, for every
    // such tag ("<a \">\"<a \">\"..."): after the first of them, where a
    // scan from each place would find nothing is worked out once, from the
    // end of the text backwards.
    qsizetype tagEnd(qsizetype from) {
        if (m_lastGreater == -2)
            m_lastGreater = m_html.lastIndexOf(u'>');
        if (from > m_lastGreater)
            return -1;
        if (m_noTagEnd.isEmpty() || !m_noTagEnd.testBit(from)) {
            char16_t quote = 0;
            for (qsizetype i = from; i < m_html.size(); ++i) {
                const char16_t c = m_html[i].unicode();
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    return i;
                }
            }
            if (m_noTagEnd.isEmpty())
                findNoTagEnds();
        }
        return find(m_greater, from);
    }

    // For each place in the text, whether a tag's scan from there (outside
    // quotes) would find no '>' outside quotes.
    void findNoTagEnds() {
        const qsizetype size = m_html.size();
        m_noTagEnd.resize(size + 1);
        bool outside = true; // from the place after, outside quotes
        bool inDouble = true;
        bool inSingle = true;
        m_noTagEnd.setBit(size);
        for (qsizetype i = size - 1; i >= 0; --i) {
            const char16_t c = m_html[i].unicode();
            const bool fromOutside = c == '>' ? false : c == '"' ? inDouble : c == '\'' ? inSingle : outside;
            inDouble = c == '"' ? outside : inDouble;
            inSingle = c == '\'' ? outside : inSingle;
            outside = fromOutside;
            m_noTagEnd.setBit(i, outside);
        }
    }

    // A text searched for again and again from places further on: once it
    // is found, the place is kept while the searches start before it; once
    // it is not, no search from further on looks again. However many
    // unclosed comments or sound references a field holds, each search
    // reads the text once in all.
    struct Search {
        QStringView what;
        qsizetype found = -1;    // where it was last found
        qsizetype noneFrom = -1; // from here on it is not in the text; -1: not known
    };

    qsizetype find(Search& search, qsizetype from) const {
        if (search.noneFrom >= 0 && from >= search.noneFrom)
            return -1;
        if (search.found >= from)
            return search.found;
        search.found = m_html.indexOf(search.what, from);
        if (search.found < 0)
            search.noneFrom = from;
        return search.found;
    }

    // Skips past what `search` looks for, from `from`; false when it is not there.
    bool skipPast(Search& search, qsizetype from) {
        const qsizetype end = find(search, from);
        if (end < 0)
            return false;
        m_pos = end + search.what.size();
        return true;
    }

    // A tag, a comment or a declaration at m_pos; false when the '<' is
    // text: when it starts none of them, or one that is never closed.
    bool tag() {
        const qsizetype start = m_pos;
        const char16_t next = at(start + 1);
        if (next == '!') {
            if (m_html.sliced(start).startsWith(u"<!--"))
                return skipPast(m_commentEnd, start + 4);
            return skipPast(m_greater, start + 2);
        }
        if (next == '?')
            return skipPast(m_greater, start + 2);
        const bool closing = next == '/';
        qsizetype i = start + (closing ? 2 : 1);
        if (!isAsciiLetter(at(i)))
            return false;
        char name[kLongestTagName + 1];
        int length = 0;
        while (isAsciiLetter(at(i)) || isAsciiDigit(at(i))) {
            if (length < kLongestTagName)
                name[length] = char(asciiLower(at(i)));
            ++length;
            ++i;
        }
        if (length > kLongestTagName)
            length = 0; // no tag below has so long a name
        name[length] = '\0';
        const qsizetype end = tagEnd(i);
        if (end < 0)
            return false;
        m_pos = end + 1;
        if (breaksText(name))
            m_out.space();
        if (!closing && (std::strcmp(name, "script") == 0 || std::strcmp(name, "style") == 0)) {
            const QString closingTag = QLatin1String("</") + QLatin1String(name);
            const qsizetype close = m_html.indexOf(closingTag, m_pos, Qt::CaseInsensitive);
            if (close < 0) {
                m_pos = m_html.size();
            } else {
                const qsizetype closeEnd = tagEnd(close + closingTag.size());
                m_pos = closeEnd < 0 ? m_html.size() : closeEnd + 1;
            }
        }
        return true;
    }

    // A character reference at m_pos; false when the '&' is text.
    bool reference() {
        qsizetype i = m_pos + 1;
        if (at(i) == '#') {
            ++i;
            const bool hex = at(i) == 'x' || at(i) == 'X';
            if (hex)
                ++i;
            const qsizetype digitsStart = i;
            char32_t value = 0;
            bool tooLarge = false;
            for (;; ++i) {
                const char16_t c = at(i);
                int digit = -1;
                if (isAsciiDigit(c))
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                if (digit < 0)
                    break;
                value = value * (hex ? 16 : 10) + char32_t(digit);
                if (value > 0x10FFFF) {
                    tooLarge = true;
                    value = 0x110000; // stays too large however many digits follow
                }
            }
            if (i == digitsStart)
                return false;
            if (at(i) == ';')
                ++i;
            if (tooLarge || value == 0 || QChar::isSurrogate(value))
                value = QChar::ReplacementCharacter;
            m_out.codePoint(value);
            m_pos = i;
            return true;
        }
        char name[kLongestReferenceName + 1];
        int length = 0;
        while (length < kLongestReferenceName && (isAsciiLetter(at(i)) || isAsciiDigit(at(i)))) {
            name[length++] = char(at(i));
            ++i;
        }
        if (length == 0 || at(i) != ';')
            return false;
        name[length] = '\0';
        const char32_t value = namedReference(name);
        if (value == 0)
            return false;
        m_out.codePoint(value);
        m_pos = i + 1;
        return true;
    }

    // "[sound:file.mp3]" at m_pos; false when it is not one.
    bool soundReference() {
        static constexpr QStringView kSound = u"[sound:";
        if (!m_html.sliced(m_pos).startsWith(kSound))
            return false;
        return skipPast(m_closingBracket, m_pos + kSound.size());
    }

    static constexpr int kLongestTagName = 10;

    QStringView m_html;
    LineWriter m_out;
    qsizetype m_pos = 0;
    qsizetype m_lastGreater = -2; // not looked for yet
    Search m_greater{u">"};
    Search m_commentEnd{u"-->"};
    Search m_closingBracket{u"]"};
    QBitArray m_noTagEnd; // found when first needed (findNoTagEnds)
};

} // namespace

QString plainTextOfHtml(QStringView html) {
    return HtmlToText(html).run();
}
