#include "decks/delimitedtext.h"

#include "decks/cloze.h"
#include "decks/htmltext.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>

namespace DelimitedText {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DelimitedText", text);
}

QString oneColumnError() {
    return tr("The file has only one column: a pair needs two.");
}

// Windows' characters for the bytes 0x80 to 0x9F, where Latin-1 has control
// characters (0 where Windows has none either).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QByteArrayView withoutByteOrderMark(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

// UTF-8 (its byte-order mark dropped); bytes that are not UTF-8 are read as
// Latin-1, with Windows' characters for 0x80 to 0x9F, as spreadsheets on
// Windows write them.
QString decodeText(QByteArrayView bytes) {
    bytes = withoutByteOrderMark(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text = QString::fromLatin1(bytes);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && u < 0xA0 && kWindows1252High[u - 0x80])
            c = QChar(kWindows1252High[u - 0x80]);
    }
    return text;
}

constexpr int kMaxFields = 64;

// Reads rows of fields as RFC 4180 has them: a field in double quotes may
// hold the separator, line breaks and doubled quotes; lines end in LF, CRLF
// or CR. Leniently, as spreadsheets read: text after a closing quote joins
// the field, a quote inside an unquoted field is text, and a quote never
// closed takes the rest of the text. Rows whose fields are all empty or
// white space are skipped; fields past kMaxFields are dropped.
class RowReader {
public:
    RowReader(QStringView text, char16_t separator) : m_text(text), m_separator(separator) {}

    // Reads the next row; false at the end of the text.
    bool next() {
        while (m_pos < m_text.size()) {
            m_fields.clear();
            m_scratch.resize(0);
            readRow();
            if (!isBlank())
                return true;
        }
        return false;
    }

    int size() const { return int(m_fields.size()); }
    QStringView field(int i) const {
        const Span& span = m_fields.at(i);
        return (span.inScratch ? QStringView(m_scratch) : m_text).sliced(span.start, span.length);
    }

private:
    struct Span {
        qsizetype start;
        qsizetype length;
        bool inScratch;
    };

    bool isLineEnd(char16_t c) const { return c == '\n' || c == '\r'; }

    void readRow() {
        const qsizetype size = m_text.size();
        for (;;) {
            readField();
            if (m_pos >= size)
                return;
            const char16_t c = m_text[m_pos].unicode();
            ++m_pos;
            if (c == m_separator)
                continue;
            if (c == '\r' && m_pos < size && m_text[m_pos] == u'\n')
                ++m_pos;
            return;
        }
    }

    // Reads one field up to its separator or line end (left at m_pos).
    void readField() {
        const qsizetype size = m_text.size();
        const QChar* text = m_text.data();
        if (m_pos >= size || text[m_pos] != u'"') {
            const qsizetype start = m_pos;
            qsizetype i = m_pos;
            while (i < size) {
                const char16_t c = text[i].unicode();
                if (c == m_separator || c == '\n' || c == '\r')
                    break;
                ++i;
            }
            m_pos = i;
            addSpan(Span{start, i - start, false});
            return;
        }
        // Quoted: the text between the quotes, each doubled quote one quote.
        qsizetype piece = m_pos + 1;
        qsizetype scratchStart = -1;
        qsizetype i = piece;
        qsizetype contentEnd = size;
        while (i < size) {
            if (text[i] != u'"') {
                ++i;
                continue;
            }
            if (i + 1 < size && text[i + 1] == u'"') {
                if (scratchStart < 0)
                    scratchStart = m_scratch.size();
                m_scratch.append(text + piece, i + 1 - piece);
                i += 2;
                piece = i;
                continue;
            }
            contentEnd = i;
            ++i;
            break;
        }
        // Whatever follows the closing quote up to the separator.
        qsizetype tail = i;
        while (tail < size) {
            const char16_t c = text[tail].unicode();
            if (c == m_separator || c == '\n' || c == '\r')
                break;
            ++tail;
        }
        m_pos = tail;
        if (scratchStart < 0 && tail == i) {
            addSpan(Span{piece, contentEnd - piece, false});
            return;
        }
        if (scratchStart < 0)
            scratchStart = m_scratch.size();
        m_scratch.append(text + piece, contentEnd - piece);
        m_scratch.append(text + i, tail - i);
        addSpan(Span{scratchStart, m_scratch.size() - scratchStart, true});
    }

    void addSpan(const Span& span) {
        if (m_fields.size() < kMaxFields)
            m_fields.append(span);
    }

    bool isBlank() const {
        for (int i = 0; i < size(); ++i) {
            if (!field(i).trimmed().isEmpty())
                return false;
        }
        return true;
    }

    QStringView m_text;
    char16_t m_separator;
    qsizetype m_pos = 0;
    QString m_scratch; // fields that are not a piece of the text as it is
    QVarLengthArray<Span, kMaxFields> m_fields;
};

QString separatorName(char16_t separator) {
    switch (separator) {
    case ',':
        return tr("comma");
    case ';':
        return tr("semicolon");
    case '\t':
        return tr("TAB");
    case ' ':
        return tr("space");
    case '|':
        return tr("pipe");
    case ':':
        return tr("colon");
    default:
        return QStringLiteral("\u201C%1\u201D").arg(QChar(separator));
    }
}

// The separator among TAB, semicolon and comma that splits the first rows
// most consistently: into the same number of fields, at least two, in the
// most rows. A tie goes to the one less usual inside text, in that order.
char16_t detectSeparator(QStringView text) {
    constexpr int kSampleRows = 20;
    char16_t best = ',';
    int bestScore = 0;
    for (char16_t candidate : {u'\t', u';', u','}) {
        QVarLengthArray<int, kSampleRows> counts;
        RowReader reader(text, candidate);
        while (counts.size() < kSampleRows && reader.next())
            counts.append(reader.size());
        int score = 0;
        for (int count : counts) {
            if (count >= 2)
                score = std::max(score, int(std::count(counts.begin(), counts.end(), count)));
        }
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

// A cell's text as a column name: trimmed, lower-case, spaces simplified,
// without a final colon.
QString columnNameKey(QStringView cell) {
    QString key = cell.toString().simplified().toLower();
    if (key.endsWith(u':'))
        key.chop(1);
    return key.trimmed();
}

bool isKnownColumnName(QStringView cell) {
    static const QStringList kNames = {
        QStringLiteral("front"),       QStringLiteral("back"),        QStringLiteral("question"),
        QStringLiteral("answer"),      QStringLiteral("term"),        QStringLiteral("definition"),
        QStringLiteral("word"),        QStringLiteral("words"),       QStringLiteral("meaning"),
        QStringLiteral("translation"), QStringLiteral("prompt"),      QStringLiteral("response"),
        QStringLiteral("expression"),  QStringLiteral("phrase"),      QStringLiteral("sentence"),
        QStringLiteral("example"),     QStringLiteral("reading"),     QStringLiteral("pronunciation"),
        QStringLiteral("notes"),       QStringLiteral("note"),        QStringLiteral("hint"),
        QStringLiteral("extra"),       QStringLiteral("text"),        QStringLiteral("tags"),
        QStringLiteral("source"),      QStringLiteral("target"),      QStringLiteral("vocabulary"),
        QStringLiteral("explanation"), QStringLiteral("description"), QStringLiteral("concept"),
        QStringLiteral("english"),     QStringLiteral("french"),      QStringLiteral("german"),
        QStringLiteral("spanish"),     QStringLiteral("italian"),     QStringLiteral("portuguese"),
        QStringLiteral("dutch"),       QStringLiteral("russian"),     QStringLiteral("japanese"),
        QStringLiteral("chinese"),     QStringLiteral("korean"),      QStringLiteral("latin"),
        QStringLiteral("greek"),       QStringLiteral("arabic"),      QStringLiteral("polish"),
        QStringLiteral("swedish"),     QStringLiteral("turkish"),
    };
    // "Side 1", "Part A", "Column 2", "Field3": a word of these and a number or one letter.
    static const QStringList kNumbered = {QStringLiteral("side"), QStringLiteral("part"),
                                          QStringLiteral("column"), QStringLiteral("field")};
    QString key = columnNameKey(cell);
    if (kNames.contains(key))
        return true;
    qsizetype end = key.size();
    while (end > 0 && key.at(end - 1).isDigit())
        --end;
    if (end == key.size() && end >= 2 && key.at(end - 1).isLetter() && key.at(end - 2) == u' ')
        --end;
    if (end == key.size())
        return false;
    return kNumbered.contains(key.left(end).trimmed());
}

// The first row names the columns when the file has more rows and the
// first row's first two cells are both known column names.
bool firstRowNamesFields(const FieldRows& rows) {
    return rows.size() >= 2 && isKnownColumnName(rows.field(0, 0)) && isKnownColumnName(rows.field(0, 1));
}

QStringList numberedColumnNames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(tr("Column %1").arg(i + 1));
    return names;
}

// The first field holding a deletion marker in more than half of the
// type's notes, or -1.
int clozeFieldOf(const NoteType& type) {
    const qsizetype notes = type.noteCount();
    for (int f = 0; f < type.notes.fieldCount(); ++f) {
        qsizetype marked = 0;
        for (qsizetype n = type.firstNote(); n < type.notes.size(); ++n) {
            if (hasClozeDeletion(type.notes.field(n, f)))
                ++marked;
        }
        if (notes > 0 && 2 * marked > notes)
            return f;
    }
    return -1;
}

// The export's headers: "#key:value" lines before the first note.
struct ExportHeaders {
    char16_t separator = '\t';
    bool html = false;
    QString columns;
    QString noteTypeName;
    int tagsColumn = -1; // 0-based, or -1
    int noteTypeColumn = -1;
    int deckColumn = -1;
    int guidColumn = -1;
    QString error;
};

const QStringList& exportHeaderKeys() {
    static const QStringList keys = {
        QStringLiteral("separator"),
        QStringLiteral("html"),
        QStringLiteral("columns"),
        QStringLiteral("tags column"),
        QStringLiteral("notetype column"),
        QStringLiteral("deck column"),
        QStringLiteral("guid column"),
        QStringLiteral("notetype"),
        QStringLiteral("deck"),
        QStringLiteral("tags"),
    };
    return keys;
}

// The header key of a line ("separator" for "#separator:Tab"), or an empty
// string when the line is not a header.
QString headerKey(QStringView line) {
    if (!line.startsWith(u'#'))
        return {};
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {};
    const QString key = line.sliced(1, colon - 1).trimmed().toString().toLower();
    return exportHeaderKeys().contains(key) ? key : QString();
}

int columnIndex(QStringView value) {
    bool ok = false;
    const int column = value.trimmed().toInt(&ok);
    return ok && column >= 1 ? column - 1 : -1;
}

bool readSeparator(QStringView value, char16_t* separator) {
    // One character, even a space or a TAB, is the separator itself.
    if (value.size() != 1)
        value = value.trimmed();
    if (value.size() == 1) {
        const char16_t c = value.at(0).unicode();
        if (c == '"' || c == '\n' || c == '\r' || QChar::isSurrogate(c))
            return false;
        *separator = c;
        return true;
    }
    static const QHash<QString, char16_t> kNamed = {
        {QStringLiteral("tab"), '\t'},  {QStringLiteral("comma"), ','}, {QStringLiteral("semicolon"), ';'},
        {QStringLiteral("space"), ' '}, {QStringLiteral("pipe"), '|'},  {QStringLiteral("colon"), ':'},
    };
    const auto it = kNamed.constFind(value.toString().toLower());
    if (it == kNamed.constEnd())
        return false;
    *separator = *it;
    return true;
}

// Reads the headers; `bodyStart` is where the first note's line begins.
ExportHeaders readHeaders(QStringView text, qsizetype* bodyStart) {
    ExportHeaders headers;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', at);
        const qsizetype next = lineEnd < 0 ? text.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = text.size();
        QStringView line = text.sliced(at, lineEnd - at);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString key = headerKey(line);
        if (key.isEmpty())
            break;
        const QStringView value = line.sliced(line.indexOf(u':') + 1);
        if (key == u"separator") {
            if (!readSeparator(value, &headers.separator))
                headers.error = tr("The file's separator header names no separator: \u201C%1\u201D.")
                                    .arg(value.trimmed());
        } else if (key == u"html") {
            headers.html = value.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (key == u"columns") {
            headers.columns = value.toString();
        } else if (key == u"notetype") {
            headers.noteTypeName = value.trimmed().toString();
        } else if (key == u"tags column") {
            headers.tagsColumn = columnIndex(value);
        } else if (key == u"notetype column") {
            headers.noteTypeColumn = columnIndex(value);
        } else if (key == u"deck column") {
            headers.deckColumn = columnIndex(value);
        } else if (key == u"guid column") {
            headers.guidColumn = columnIndex(value);
        }
        at = next;
    }
    *bodyStart = at;
    return headers;
}

} // namespace

bool isFlashcardExport(QByteArrayView bytes) {
    bytes = withoutByteOrderMark(bytes);
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QByteArrayView line = lineEnd < 0 ? bytes : bytes.first(lineEnd);
    return !headerKey(QString::fromLatin1(line.first(std::min<qsizetype>(line.size(), 64)))).isEmpty();
}

Deck readCsv(QByteArrayView bytes) {
    Deck deck;
    const QString text = decodeText(bytes);
    const char16_t separator = detectSeparator(text);
    deck.format = tr("CSV (%1-separated)").arg(separatorName(separator));

    // Once to count the rows and the fields, once to keep them.
    int fields = 0;
    qsizetype rows = 0;
    RowReader counter(text, separator);
    while (counter.next()) {
        fields = std::max(fields, counter.size());
        ++rows;
    }
    if (rows == 0) {
        deck.error = tr("The file holds no rows.");
        return deck;
    }
    if (fields < 2) {
        deck.error = oneColumnError();
        return deck;
    }

    NoteType type;
    type.name = tr("Rows");
    type.fieldNames = numberedColumnNames(fields);
    type.notes = FieldRows(fields);
    type.notes.reserve(rows, text.size());
    RowReader reader(text, separator);
    while (reader.next()) {
        for (int f = 0; f < reader.size(); ++f)
            type.notes.addField(reader.field(f));
        type.notes.endRow();
    }
    type.headerChoosable = true;
    type.firstRowNamesFields = firstRowNamesFields(type.notes);
    deck.types.append(std::move(type));
    return deck;
}

Deck readFlashcardExport(QByteArrayView bytes) {
    Deck deck;
    const QString text = decodeText(bytes);
    qsizetype bodyStart = 0;
    const ExportHeaders headers = readHeaders(text, &bodyStart);
    deck.format = tr("Flashcard text export (%1-separated)").arg(separatorName(headers.separator));
    if (!headers.error.isEmpty()) {
        deck.error = headers.error;
        return deck;
    }
    const QStringView body = QStringView(text).sliced(bodyStart);

    QList<bool> isField(kMaxFields, true);
    for (int column : {headers.tagsColumn, headers.noteTypeColumn, headers.deckColumn, headers.guidColumn}) {
        if (column >= 0 && column < kMaxFields)
            isField[column] = false;
    }
    const auto fieldsIn = [&](int columns) {
        return int(std::count(isField.begin(), isField.begin() + columns, true));
    };

    // Once to find the note types, their fields and notes, once to keep them.
    QStringList typeNames;
    QHash<QString, int> typeIndex;
    QList<int> typeFields;
    QList<qsizetype> typeNotes;
    QList<int> noteTypeOfRow;
    const QString defaultTypeName = headers.noteTypeName.isEmpty() ? tr("Notes") : headers.noteTypeName;
    RowReader counter(body, headers.separator);
    while (counter.next()) {
        QString name = defaultTypeName;
        if (headers.noteTypeColumn >= 0 && headers.noteTypeColumn < counter.size()) {
            const QStringView cell = counter.field(headers.noteTypeColumn).trimmed();
            if (!cell.isEmpty())
                name = cell.toString();
        }
        qsizetype t = typeIndex.value(name, -1);
        if (t < 0) {
            t = typeNames.size();
            typeIndex.insert(name, int(t));
            typeNames.append(name);
            typeFields.append(0);
            typeNotes.append(0);
        }
        typeFields[t] = std::max(typeFields[t], fieldsIn(counter.size()));
        ++typeNotes[t];
        noteTypeOfRow.append(int(t));
    }
    if (noteTypeOfRow.isEmpty()) {
        deck.error = tr("The file holds no notes.");
        return deck;
    }

    QStringList columnNames;
    if (!headers.columns.isEmpty()) {
        RowReader names(headers.columns, headers.separator);
        if (names.next()) {
            for (int f = 0; f < names.size(); ++f)
                columnNames.append(names.field(f).trimmed().toString());
        }
    }
    for (qsizetype t = 0; t < typeNames.size(); ++t) {
        NoteType type;
        type.name = typeNames.at(t);
        for (int column = 0, f = 0; f < typeFields.at(t); ++column) {
            if (!isField.at(column))
                continue;
            const QString name = columnNames.value(column);
            type.fieldNames.append(name.isEmpty() ? tr("Column %1").arg(column + 1) : name);
            ++f;
        }
        type.notes = FieldRows(typeFields.at(t));
        type.notes.reserve(typeNotes.at(t), 0);
        deck.types.append(std::move(type));
    }

    RowReader reader(body, headers.separator);
    for (qsizetype row = 0; reader.next(); ++row) {
        FieldRows& notes = deck.types[noteTypeOfRow.at(row)].notes;
        for (int column = 0; column < reader.size(); ++column) {
            if (!isField.at(column))
                continue;
            if (headers.html)
                notes.addField(plainTextOfHtml(reader.field(column)));
            else
                notes.addField(reader.field(column));
        }
        notes.endRow();
    }

    bool anyPairs = false;
    for (NoteType& type : deck.types) {
        type.clozeField = clozeFieldOf(type);
        anyPairs = anyPairs || type.clozeField >= 0 || type.notes.fieldCount() >= 2;
    }
    if (!anyPairs) {
        deck.types.clear();
        deck.error = oneColumnError();
    }
    return deck;
}

} // namespace DelimitedText
