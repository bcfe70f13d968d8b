/*
 * Checks the path from a deck's bytes to phrase pairs: cleaning HTML, turning cloze deletions into
 * prompts and answers, splitting delimited text, telling formats apart, choosing fields and
 * merging the pairs into a table. Readers are tested by flattening the Deck they return into lines
 * with dump(), so that format, field names, cloze field, header flag and rows are compared in one
 * go. The later steps start from a deck built by hand, which keeps them independent of the
 * readers. Slots with a _data twin run once for each row of its table, and the rows do not depend
 * on each other.
 */
#include "core/phrasefile.h"
#include "decks/cloze.h"
#include "decks/deckreader.h"
#include "decks/delimitedtext.h"
#include "decks/htmltext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets a PhraseList be stored as a column of a test table and fetched again, as the merge test
// does.
Q_DECLARE_METATYPE(PhraseList)

namespace {

// A deck as lines to compare: its format (or error), then for each type a
// line "name (field names)" with " cloze:N" and " header" when they apply,
// followed by its rows, fields joined by '|'.
QStringList dump(const Deck& deck) {
    // The format comes first even for a failed read, so an error without a format shows as an
    // empty line followed by the error line. Expected lists must have that empty string too.
    QStringList lines{deck.format};
    if (!deck.ok())
        lines.append(QStringLiteral("error: ") + deck.error);
    for (const NoteType& type : deck.types) {
        QString line = type.name + QStringLiteral(" (") + type.fieldNames.join(u'|') + u')';
        // A negative index means the type has no cloze field. The number shown counts from 0 among
        // the type's own fields, not among the columns of the file.
        if (type.clozeField >= 0)
            line += QStringLiteral(" cloze:%1").arg(type.clozeField);
        if (type.firstRowNamesFields)
            line += QStringLiteral(" header");
        lines.append(line);
        for (qsizetype r = 0; r < type.notes.size(); ++r) {
            QStringList fields;
            // Each row is read to the full field count, so a row that was short in the file shows
            // empty fields at its end: "f" in a three-column deck becomes "f||".
            for (int f = 0; f < type.notes.fieldCount(); ++f)
                fields.append(type.notes.field(r, f).toString());
            lines.append(fields.join(u'|'));
        }
    }
    return lines;
}

// A braced list cannot stand directly after the << that fills a test row; passing it through this
// function makes it an expression of type QStringList.
QStringList lines(std::initializer_list<QString> list) {
    return QStringList(list);
}

// A note type made by hand: field names, then rows of fields.
NoteType noteType(const QString& name, const QStringList& fields, const QList<QStringList>& rows,
                  int clozeField = -1) {
    NoteType type;
    type.name = name;
    type.fieldNames = fields;
    type.clozeField = clozeField;
    // The width is fixed from the field names before any row is added. Fields are then appended
    // one at a time, and endRow() closes the row, so each row given here should have as many
    // fields as there are names.
    type.notes = FieldRows(int(fields.size()));
    for (const QStringList& row : rows) {
        for (const QString& field : row)
            type.notes.addField(field);
        type.notes.endRow();
    }
    return type;
}

// A deck of two kinds of note: words with three fields, and cloze notes.
Deck wordsAndClozes() {
    // The rows are picked so that each meets one rule of pairsOf(): Baum has an empty meaning, Tür
    // has outer spaces, TABs and a line break, the 1200 a's are longer than a part may be, and the
    // 999 b's are followed by an emoji of two UTF-16 units and a c, 1002 units in all. The second
    // cloze note has no deletion and so can give no pair. Changing a row changes the counts
    // expected in pairsUnderChoices_data().
    Deck deck;
    deck.format = QStringLiteral("test");
    deck.types.append(noteType(QStringLiteral("Words"), {"Word", "Meaning", "Example"},
                               {{"Haus", "house", "Das Haus ist alt."},
                                {"Baum", "", "picture only"},
                                {"  Tür\t", "door\r\nway\tin", "x"},
                                {QString(1200, u'a'), "long", "y"},
                                {QString(999, u'b') + QStringLiteral("😀") + u'c', "emoji at the cut", "z"}}));
    deck.types.append(noteType(QStringLiteral("Cloze"), {"Text", "Extra"},
                               {{"{{c1::Paris}} is in {{c2::France}}", "e"}, {"no deletion", "e"}}, 0));
    return deck;
}

// Joins the two parts with a bar, so expected pairs can be written as single strings. This stays
// unambiguous because no part in the test deck contains a bar.
QStringList pairLines(const PhraseTable& table) {
    QStringList out;
    for (qsizetype r = 0; r < table.size(); ++r)
        out.append(table.partA(r).toString() + u'|' + table.partB(r).toString());
    return out;
}

} // namespace

class TstDecktext : public QObject {
    Q_OBJECT

private slots:
    void htmlText_data();
    void htmlText();

    void cloze_data();
    void cloze();
    void clozePairsAreCapped_data();
    void clozePairsAreCapped();

    void csv_data();
    void csv();
    void csvNoteType();
    void csvErrors_data();
    void csvErrors();

    void exportDetection_data();
    void exportDetection();
    void flashcardExport_data();
    void flashcardExport();
    void exportErrors_data();
    void exportErrors();

    void pairsUnderChoices_data();
    void pairsUnderChoices();
    void mergeAddsEachNewPairOnce_data();
    void mergeAddsEachNewPairOnce();
    void readDeckByContent_data();
    void readDeckByContent();
};

void TstDecktext::htmlText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << u"hello world"_qs << u"hello world"_qs;
    QTest::newRow("empty") << QString() << QString();

    // Tags: inline ones vanish without a trace, breaks and blocks part words.
    QTest::newRow("inline tags") << u"un<b>believ</b>able <i>and</i> <SPAN class=x>so</SPAN>"_qs
                                 << u"unbelievable and so"_qs;
    // A '>' inside either kind of quote belongs to the attribute. Ending the tag there would leave
    // y">link in the text.
    QTest::newRow("quoted > in attribute") << u"<a title=\"x>y\" href='a>b'>link</a>"_qs << u"link"_qs;
    QTest::newRow("br forms") << u"one<br>two<br/>three<BR />four"_qs << u"one two three four"_qs;
    QTest::newRow("blocks") << u"<div>one</div><div>two</div><p>three</p><ul><li>a</li><li>b</li></ul>"_qs
                            << u"one two three a b"_qs;
    QTest::newRow("table and heading")
        << u"<h2>Title</h2><table><tr><td>x</td><td>y</td></tr></table>"_qs << u"Title x y"_qs;
    // A comment goes without leaving a space, unlike a break or a block, so the letters around it
    // join.
    QTest::newRow("comment") << u"a<!-- <b>hidden</b> -->b"_qs << u"ab"_qs;
    QTest::newRow("img") << u"before<img src=\"dog.jpg\">after"_qs << u"beforeafter"_qs;
    // The content of these two elements goes along with their tags, including the markup inside
    // the string. When the closing tag is missing, as in the next row, the rest of the text is
    // dropped.
    QTest::newRow("script and style")
        << u"a<script>var s = '<b>x</b>';</script>b<STYLE>p { color: red }</STYLE>c"_qs << u"abc"_qs;
    QTest::newRow("script never closed") << u"a<script>b c"_qs << u"a"_qs;

    // A '<' that starts no tag is text.
    QTest::newRow("less than with spaces") << u"a < b"_qs << u"a < b"_qs;
    QTest::newRow("less than digit") << u"x<3 and y<=2"_qs << u"x<3 and y<=2"_qs;
    // Without a '>' to end it, "<b then" is not a tag, and nothing of it may be lost.
    QTest::newRow("tag never closed") << u"if a<b then"_qs << u"if a<b then"_qs;
    QTest::newRow("comment never closed") << u"a<!-- b <? c <!d"_qs << u"a<!-- b <? c <!d"_qs;

    // Character references.
    QTest::newRow("markup references")
        << u"&lt;b&gt; &amp; &quot;q&quot; it&apos;s"_qs << u"<b> & \"q\" it's"_qs;
    // References are decoded into text that is not searched for tags again. Otherwise the decoded
    // <br> would vanish and x alone would remain.
    QTest::newRow("decoded markup stays text") << u"&lt;br&gt;x"_qs << u"<br>x"_qs;
    QTest::newRow("typographic references")
        << u"&ndash;&mdash;&hellip;&laquo;x&raquo;&lsquo;y&rsquo;&ldquo;z&rdquo;&euro;"_qs
        << u"\u2013\u2014\u2026\u00ABx\u00BB\u2018y\u2019\u201Cz\u201D\u20AC"_qs;
    QTest::newRow("latin-1 letters") << u"caf&eacute; &Uuml;ber Stra&szlig;e &ntilde;"_qs
                                     << u"café Über Straße ñ"_qs;
    QTest::newRow("numeric references")
        << u"&#65;&#x42;&#X43;&#x1F600;&#128512;"_qs << u"ABC\U0001F600\U0001F600"_qs;
    // A numeric reference may end without its semicolon, and the space after it is kept. The named
    // ones further down need the semicolon and the exact case: "&amp " and "&Amp;" stay as they
    // are.
    QTest::newRow("numeric without semicolon") << u"&#65 x"_qs << u"A x"_qs;
    // Zero, a surrogate, a number past U+10FFFF and one too large for 32 bits each become the
    // replacement character, so the reader sees that something stood there. The last one also
    // checks that a long run of digits does not wrap round to a valid character.
    QTest::newRow("invalid code points")
        << u"&#0;|&#xD800;|&#x110000;|&#99999999999999;"_qs << u"\uFFFD|\uFFFD|\uFFFD|\uFFFD"_qs;
    QTest::newRow("numeric without digits") << u"&#; &#x; &#xZ;"_qs << u"&#; &#x; &#xZ;"_qs;
    QTest::newRow("unknown or unterminated names")
        << u"&bogus; &amp &Amp; a & b"_qs << u"&bogus; &amp &Amp; a & b"_qs;

    // White space, from the text and from decoding, collapses afterwards.
    QTest::newRow("runs of white space") << u"  a \n\t b  \r\n"_qs << u"a b"_qs;
    // No-break spaces count as white space, whether written as a reference or as the character,
    // and so they collapse and are trimmed like the rest.
    QTest::newRow("nbsp") << u"a&nbsp;&nbsp;b\u00A0\u00A0c&nbsp;"_qs << u"a b c"_qs;
    QTest::newRow("spaces around blocks") << u"<p> a </p>  <p> b </p>"_qs << u"a b"_qs;
    QTest::newRow("decoded white space") << u"&#32;&#10;x&#9;&#x20;y&#13;"_qs << u"x y"_qs;
    // The break leaves a space at the end, and the decoded ampersand stays: trimming has to come
    // after both steps.
    QTest::newRow("ampersand then br") << u"&amp; <br>"_qs << u"&"_qs;
    QTest::newRow("br between spaces") << u"a <br> <br/> b"_qs << u"a b"_qs;

    // Sounds.
    QTest::newRow("sound") << u"word[sound:word.mp3] [sound:b.ogg]"_qs << u"word"_qs;
    QTest::newRow("sound never closed") << u"[sound:x"_qs << u"[sound:x"_qs;
    QTest::newRow("other brackets") << u"[not a sound] [sound]"_qs << u"[not a sound] [sound]"_qs;

    // Floods of what is never closed stay text (each one searched for once, not once a piece).
    const auto flood = [](const QString& piece, int times) { return piece.repeated(times); };
    // The expected text is the input itself: 500,000 pieces of 4 characters. A search to the end
    // of the text for each piece would take time growing with the square of the length.
    QTest::newRow("2 MB of unclosed comments") << flood(u"<!--"_qs, 500000) << flood(u"<!--"_qs, 500000);
    QTest::newRow("unclosed declarations") << flood(u"<!x<?y"_qs, 300000) << flood(u"<!x<?y"_qs, 300000);
    QTest::newRow("2 MB of unclosed sounds") << flood(u"[sound:"_qs, 300000) << flood(u"[sound:"_qs, 300000);
    // Each tag's quoted '>' leaves no '>' outside quotes after it: the first
    // '>' ends each tag, as for a quote never closed.
    QTest::newRow("tags with a quoted > only") << flood(u"<a \">\"x"_qs, 300000) << flood(u"\"x"_qs, 300000);
}

void TstDecktext::htmlText() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(plainTextOfHtml(html), text);
}

void TstDecktext::cloze_data() {
    QTest::addColumn<QString>("text");
    // "prompt => answer", one per deletion number.
    QTest::addColumn<QStringList>("pairs");

    QTest::newRow("none") << u"no deletions here"_qs << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one") << u"{{c1::Paris}} is the capital"_qs
                         << lines({u"[...] is the capital => Paris"_qs});
    // A second "::" inside the deletion starts the hint, which replaces the dots in the prompt. It
    // is no part of the answer.
    QTest::newRow("hint") << u"{{c1::Paris::city}} is in France"_qs
                          << lines({u"[city] is in France => Paris"_qs});
    QTest::newRow("two numbers") << u"{{c1::Paris}} is in {{c2::France::country}}"_qs
                                 << lines({u"[...] is in France => Paris"_qs,
                                           u"Paris is in [country] => France"_qs});
    // Deletions that share a number are asked together: both are blanked in one prompt, each with
    // its own hint or dots, and their answers are joined by a comma in text order. In the prompt
    // for number 2 they appear as plain text.
    QTest::newRow("number used twice") << u"{{c1::red}} and {{c1::blue::colour}} make {{c2::purple}}"_qs
                                       << lines({u"[...] and [colour] make purple => red, blue"_qs,
                                                 u"red and blue make [...] => purple"_qs});
    // Pairs come in the order of the numbers, not of the text, and the numbers compare as numbers:
    // 10 comes after 2, where sorting them as strings would put it before.
    QTest::newRow("numeric order") << u"{{c10::ten}} {{c2::two}} {{c1::one}}"_qs
                                   << lines({u"ten two [...] => one"_qs, u"ten [...] one => two"_qs,
                                             u"[...] two one => ten"_qs});
    // Blanking the outer deletion hides the inner one as well, whose text becomes part of the
    // answer. Blanking the inner one leaves the outer text standing without its markers.
    QTest::newRow("nested") << u"{{c1::outer {{c2::inner}} text}} end"_qs
                            << lines({u"[...] end => outer inner text"_qs,
                                      u"outer [...] text end => inner"_qs});
    // The separator before hb lies in the inner deletion, so it must not split the outer one. Only
    // the "::" at the outer level does, which gives "hint" for number 1 and "hb" for number 2.
    QTest::newRow("hint separator of the outer one")
        << u"{{c1::a {{c2::b::hb}} c::hint}}"_qs << lines({u"[hint] => a b c"_qs, u"a [hb] c => b"_qs});
    QTest::newRow("answer trimmed") << u"x {{c1:: spaced }}"_qs << lines({u"x [...] => spaced"_qs});
    // The opening that finds no close stays in the prompt as typed. The single close belongs to
    // the innermost opening, so number 2 still works.
    QTest::newRow("marker never closed")
        << u"{{c1::open and {{c2::closed}}"_qs << lines({u"{{c1::open and [...] => closed"_qs});
    QTest::newRow("only a marker never closed") << u"{{c1::never closed"_qs << QStringList();
    QTest::newRow("stray close") << u"a}} {{c1::b}}"_qs << lines({u"a}} [...] => b"_qs});
    // A marker needs two braces, a small c, digits and two colons; each of these lacks one of
    // them.
    QTest::newRow("malformed markers")
        << u"{{c::x}} {{cx::y}} {c1::z} {{c1:w}} {{C1::v}}"_qs << QStringList();
}

// One text gives at most kMaxClozePairs pairs, and fewer when it is long
// (about 16 million characters written in all): each pair is the whole
// text again. Deletions nested without end are written without recursion.
void TstDecktext::clozePairsAreCapped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<bool>("capped");
    QString many;
    for (int n = 1; n <= 150; ++n)
        many += u"{{c%1::w}} "_qs.arg(n);
    // Here the limit on the number of pairs applies: the text is short, so the limit on characters
    // written is far away.
    QTest::newRow("150 numbers") << many << kMaxClozePairs << true;
    QString manyMore;
    for (int n = 1; n <= 100000; ++n)
        manyMore += u"{{c%1::w}} "_qs.arg(n);
    // 1,388,895 characters: 16,777,216 / 1,388,895 = 12 pairs.
    QTest::newRow("100,000 numbers") << manyMore << 12 << true;
    // The numbers run from 1 to 9 and start again, so 100,000 levels give only 9 pairs. The text
    // has 600,000 + 1 + 200,000 = 800,001 characters, which would allow 20 pairs, so nothing is
    // capped.
    QString deep;
    for (int level = 0; level < 100000; ++level)
        deep += u"{{c%1::"_qs.arg(level % 9 + 1);
    deep += u"x"_qs + u"}}"_qs.repeated(100000);
    QTest::newRow("100,000 deep") << deep << 9 << false;
    // Cutting before number 101 leaves exactly 100 numbers. Reaching the limit without passing it
    // must not be reported as capped, so this row also ties kMaxClozePairs to 100.
    QTest::newRow("100 numbers") << many.first(many.indexOf(u"{{c101::"_qs)) << kMaxClozePairs << false;
}

void TstDecktext::clozePairsAreCapped() {
    QFETCH(QString, text);
    QFETCH(int, pairs);
    QFETCH(bool, capped);
    // Starts out as the opposite of what is expected, so the test fails if clozePairs() leaves the
    // flag unset in either case.
    bool wasCapped = !capped;
    const QList<ClozePair> got = clozePairs(text, &wasCapped);
    QCOMPARE(got.size(), pairs);
    QCOMPARE(wasCapped, capped);
    // Picks the nested row by its first two markers. Whichever number is blanked there, its
    // outermost deletion hides everything within, and the only text at the core is x.
    if (!capped && text.startsWith(u"{{c1::{{c2::"_qs)) {
        for (const ClozePair& pair : got)
            QCOMPARE(pair.prompt + u" => "_qs + pair.answer, u"[...] => x"_qs);
    }
}

void TstDecktext::cloze() {
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);
    QStringList got;
    for (const ClozePair& pair : clozePairs(text))
        got.append(pair.prompt + QStringLiteral(" => ") + pair.answer);
    QCOMPARE(got, pairs);
}

void TstDecktext::csv_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("deck");

    const QString comma = u"CSV (comma-separated)"_qs;
    const QString semicolon = u"CSV (semicolon-separated)"_qs;
    const QString tab = u"CSV (TAB-separated)"_qs;
    const QString twoColumns = u"Rows (Column 1|Column 2)"_qs;

    // The separator.
    QTest::newRow("comma") << QByteArray("chat,cat\nchien,dog\n")
                           << lines({comma, twoColumns, u"chat|cat"_qs, u"chien|dog"_qs});
    QTest::newRow("semicolon") << QByteArray("chat;cat\nchien;dog")
                               << lines({semicolon, twoColumns, u"chat|cat"_qs, u"chien|dog"_qs});
    QTest::newRow("tab") << QByteArray("chat\tcat\nchien\tdog\n")
                         << lines({tab, twoColumns, u"chat|cat"_qs, u"chien|dog"_qs});
    // The comma would split only the first line, while the semicolon splits both into two columns.
    QTest::newRow("semicolon, commas in text")
        << QByteArray("un, deux;one, two\ntrois;three\n")
        << lines({semicolon, twoColumns, u"un, deux|one, two"_qs, u"trois|three"_qs});
    QTest::newRow("tab, commas in text")
        << QByteArray("hello, world\tbonjour, monde\nyes\toui\n")
        << lines({tab, twoColumns, u"hello, world|bonjour, monde"_qs, u"yes|oui"_qs});
    // Both characters occur once on each line. Taking the comma would break the decimal numbers
    // apart.
    QTest::newRow("tie goes to semicolon over comma")
        << QByteArray("1,5;one and a half\n2,5;two and a half\n")
        << lines({semicolon, twoColumns, u"1,5|one and a half"_qs, u"2,5|two and a half"_qs});
    QTest::newRow("separators inside quotes do not count")
        << QByteArray("\"a;b;c\",d\n\"e;f\",g\n") << lines({comma, twoColumns, u"a;b;c|d"_qs, u"e;f|g"_qs});

    // Quoting.
    QTest::newRow("quoted separator and doubled quotes")
        << QByteArray("\"a,b\",c\n\"say \"\"hi\"\"\",\"\"\"\"\n\"\",x\n")
        << lines({comma, twoColumns, u"a,b|c"_qs, u"say \"hi\"|\""_qs, u"|x"_qs});
    QTest::newRow("line breaks inside quotes")
        << QByteArray("\"line1\nline2\",x\n\"cr\r\nlf\",\"r\rr\"\n")
        << lines({comma, twoColumns, u"line1\nline2|x"_qs, u"cr\r\nlf|r\rr"_qs});
    // Quotes have meaning only at the start of a field. Text after the closing one is joined on,
    // and a quote in the middle, as after the 5, is an ordinary character.
    QTest::newRow("text after a closing quote, quote inside a field")
        << QByteArray("\"ab\"cd,e\n5\" screen,f\n")
        << lines({comma, twoColumns, u"abcd|e"_qs, u"5\" screen|f"_qs});
    // The field runs to the end of the file, taking line breaks and commas with it, so nothing
    // typed is lost.
    QTest::newRow("quote never closed")
        << QByteArray("a,b\nc,\"open\nrest, of the file")
        << lines({comma, twoColumns, u"a|b"_qs, u"c|open\nrest, of the file"_qs});

    // Lines.
    QTest::newRow("CRLF and CR") << QByteArray("a,b\r\nc,d\re,f\r\n")
                                 << lines({comma, twoColumns, u"a|b"_qs, u"c|d"_qs, u"e|f"_qs});
    // A line of spaces and a line of nothing but separators count as blank too. Unlike in a phrase
    // file, a blank line does not end the reading.
    QTest::newRow("blank lines skipped")
        << QByteArray("\n\na,b\n\n   \n,\n\r\nc,d\n\n") << lines({comma, twoColumns, u"a|b"_qs, u"c|d"_qs});
    // The widest row sets the number of columns, and the shorter ones are filled up with empty
    // fields: "f" becomes three fields.
    QTest::newRow("ragged rows") << QByteArray("a,b\nc,d,e\nf\n")
                                 << lines({comma, u"Rows (Column 1|Column 2|Column 3)"_qs, u"a|b|"_qs,
                                           u"c|d|e"_qs, u"f||"_qs});

    // Encodings.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF"
                                                  "caf\xC3\xA9,coffee\n")
                                    << lines({comma, twoColumns, u"café|coffee"_qs});
    QTest::newRow("UTF-8 without BOM")
        << QByteArray("\xE6\x97\xA5,sun\n") << lines({comma, twoColumns, u"日|sun"_qs});
    // One byte sequence that is not valid UTF-8 changes how the whole file is read. The bytes
    // 0x80, 0x93 and 0x94 become the euro sign and curly quotes, as in Windows-1252; in strict
    // Latin-1 they are control characters.
    QTest::newRow("not UTF-8: Latin-1") << QByteArray("caf\xE9,coffee\n\x80 5,\x93quoted\x94\n")
                                        << lines({comma, twoColumns, u"café|coffee"_qs, u"€ 5|“quoted”"_qs});

    // The first row as column names.
    QTest::newRow("header words") << QByteArray("Front,Back\nchat,cat\n")
                                  << lines({comma, twoColumns + u" header"_qs, u"Front|Back"_qs,
                                            u"chat|cat"_qs});
    QTest::newRow("header words, any case, colon, numbered")
        << QByteArray(" side 1: ;PART B;Notes\nchat;cat;x\n")
        << lines({semicolon, u"Rows (Column 1|Column 2|Column 3) header"_qs, u" side 1: |PART B|Notes"_qs,
                  u"chat|cat|x"_qs});
    QTest::newRow("header languages")
        << QByteArray("English\tGerman\ncat\tKatze\n")
        << lines({tab, twoColumns + u" header"_qs, u"English|German"_qs, u"cat|Katze"_qs});
    // With no other row to name, the header words are taken as a pair of their own.
    QTest::newRow("header alone is a row")
        << QByteArray("Front,Back\n") << lines({comma, twoColumns, u"Front|Back"_qs});
    // A known word in one column is not enough: "Word" may well be a term to learn, and taking the
    // row as a header would lose it.
    QTest::newRow("one header word is not enough")
        << QByteArray("Word,chat\nchien,dog\n")
        << lines({comma, twoColumns, u"Word|chat"_qs, u"chien|dog"_qs});
    // "side 1" would pass as a numbered column name, but "word 2" does not, so the row as a whole
    // is data.
    QTest::newRow("a word and a number is not a column name")
        << QByteArray("side 1,word 2\nchien,dog\n")
        << lines({comma, twoColumns, u"side 1|word 2"_qs, u"chien|dog"_qs});
}

void TstDecktext::csv() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, deck);
    QCOMPARE(dump(DelimitedText::readCsv(bytes)), deck);
}

void TstDecktext::csvNoteType() {
    const Deck deck = DelimitedText::readCsv("Question;Answer\nchat;cat\n");
    QVERIFY2(deck.ok(), qPrintable(deck.error));
    QCOMPARE(deck.types.size(), 1);
    const NoteType& type = deck.types.first();
    QVERIFY(type.headerChoosable);
    QVERIFY(type.firstRowNamesFields);
    QCOMPARE(type.shownFieldNames(), QStringList({u"Question"_qs, u"Answer"_qs}));
    // The file has two rows; noteCount() leaves out the one that names the fields.
    QCOMPARE(type.noteCount(), 1);
    QCOMPARE(type.clozeField, -1);

    // Fields past the 64th are dropped; the row is kept.
    QByteArray wide;
    // Builds one row holding the numbers 1 to 70, ended by a line break in place of the last
    // comma. Field 63, counted from 0, must then hold 64, the last one kept.
    for (int i = 1; i <= 70; ++i)
        wide += QByteArray::number(i) + (i < 70 ? "," : "\n");
    wide += "a,b\n";
    const Deck wideDeck = DelimitedText::readCsv(wide);
    QVERIFY2(wideDeck.ok(), qPrintable(wideDeck.error));
    const FieldRows& rows = wideDeck.types.first().notes;
    QCOMPARE(rows.fieldCount(), 64);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.field(0, 63), u"64");
    QCOMPARE(rows.field(1, 1), u"b");
    // The second row has only two fields in the file, yet can be read up to the full width, giving
    // empty text.
    QCOMPARE(rows.field(1, 63), u"");
}

void TstDecktext::csvErrors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QString oneColumn = u"The file has only one column: a pair needs two."_qs;
    const QString noRows = u"The file holds no rows."_qs;
    QTest::newRow("empty") << QByteArray() << noRows;
    // A byte order mark, spaces and bare separators add up to no row at all, which is reported
    // before the number of columns is considered.
    QTest::newRow("blank lines only") << QByteArray("\xEF\xBB\xBF\n  \r\n,,\n") << noRows;
    QTest::newRow("one column") << QByteArray("one\ntwo\nthree\n") << oneColumn;
    // The separators are all inside quotes, so none of them splits a line and each row has a
    // single field.
    QTest::newRow("separators only inside quotes") << QByteArray("\"a,b\"\n\"c;d\"\n\"e\tf\"\n") << oneColumn;
}

void TstDecktext::csvErrors() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const Deck deck = DelimitedText::readCsv(bytes);
    QCOMPARE(deck.error, error);
    // A failed read must leave no types behind, so no half-read deck can be used by a caller.
    QVERIFY(deck.types.isEmpty());
}

void TstDecktext::exportDetection_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isExport");

    QTest::newRow("separator") << QByteArray("#separator:tab\n#html:true\na\tb\n") << true;
    QTest::newRow("html") << QByteArray("#html:false\r\na\tb\r\n") << true;
    // One known header is enough, even without a line break after it.
    QTest::newRow("column header") << QByteArray("#notetype column:1") << true;
    QTest::newRow("after a BOM, any case") << QByteArray("\xEF\xBB\xBF#Separator:Tab\n") << true;
    QTest::newRow("csv") << QByteArray("front,back\n") << false;
    // A leading '#' alone proves nothing, since it may begin an ordinary phrase. The name before
    // the colon has to be a known one, and it must stand at the very start of the file.
    QTest::newRow("hash tag in the text") << QByteArray("#hashtag,meaning\n") << false;
    QTest::newRow("unknown header") << QByteArray("#foo:bar\n") << false;
    QTest::newRow("space first") << QByteArray(" #separator:tab\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TstDecktext::exportDetection() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isExport);
    QCOMPARE(DelimitedText::isFlashcardExport(bytes), isExport);
}

void TstDecktext::flashcardExport_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("deck");

    const QString tab = u"Flashcard text export (TAB-separated)"_qs;
    const QString notes = u"Notes (Column 1|Column 2)"_qs;

    // Separators: TAB when no header says otherwise, by name or as a character.
    QTest::newRow("default separator")
        << QByteArray("#html:false\nchat\tcat\n") << lines({tab, notes, u"chat|cat"_qs});
    QTest::newRow("Tab") << QByteArray("#separator:Tab\na,b\tc\n") << lines({tab, notes, u"a,b|c"_qs});
    QTest::newRow("comma, any case") << QByteArray("#separator:comma\na,\"b,c\"\n")
                                     << lines({u"Flashcard text export (comma-separated)"_qs, notes,
                                               u"a|b,c"_qs});
    QTest::newRow("Semicolon") << QByteArray("#separator:Semicolon\r\na;b\r\n")
                               << lines(
                                      {u"Flashcard text export (semicolon-separated)"_qs, notes, u"a|b"_qs});
    QTest::newRow("Space") << QByteArray("#separator:Space\na b\n")
                           << lines({u"Flashcard text export (space-separated)"_qs, notes, u"a|b"_qs});
    QTest::newRow("Pipe") << QByteArray("#separator:Pipe\na|b\n")
                          << lines({u"Flashcard text export (pipe-separated)"_qs, notes, u"a|b"_qs});
    QTest::newRow("Colon") << QByteArray("#separator:Colon\na:b\n")
                           << lines({u"Flashcard text export (colon-separated)"_qs, notes, u"a|b"_qs});
    // A value that is not one of the names is taken as the separator itself when it is a single
    // character, and the format then shows it in quotes.
    QTest::newRow("literal character")
        << QByteArray("#separator:/\na/b\n")
        << lines({u"Flashcard text export (“/”-separated)"_qs, notes, u"a|b"_qs});
    // The header's value here is one space, so it must not be trimmed before it is looked at.
    QTest::newRow("literal space") << QByteArray("#separator: \na b\n")
                                   << lines(
                                          {u"Flashcard text export (space-separated)"_qs, notes, u"a|b"_qs});

    // HTML: plain text only when the file says its fields are HTML.
    QTest::newRow("html true") << QByteArray("#separator:tab\n#html:true\n<b>chat</b>\tcat&nbsp;<br>\n")
                               << lines({tab, notes, u"chat|cat"_qs});
    // Without "#html:true" neither tags nor references are touched, so text that merely looks like
    // markup survives.
    QTest::newRow("html false") << QByteArray("#separator:tab\n#html:false\n<b>chat</b>\tcat&amp;\n")
                                << lines({tab, notes, u"<b>chat</b>|cat&amp;"_qs});
    QTest::newRow("html not said") << QByteArray("#separator:tab\n<b>chat</b>\tcat\n")
                                   << lines({tab, notes, u"<b>chat</b>|cat"_qs});

    // Columns: names, and the columns that are not fields left out.
    QTest::newRow("column names") << QByteArray("#separator:tab\n#columns:Front\tBack\nchat\tcat\n")
                                  << lines({tab, u"Notes (Front|Back)"_qs, u"chat|cat"_qs});
    // Columns named by a header are counted from 1. The tags column is removed from the names as
    // well as from the rows; otherwise "Tags" would be shown above the cat.
    QTest::newRow("tags column")
        << QByteArray("#separator:tab\n#columns:Front\tTags\tBack\n#tags column:2\nchat\tanimal\tcat\n")
        << lines({tab, u"Notes (Front|Back)"_qs, u"chat|cat"_qs});
    // Fields without a name keep the number of their column in the file. With columns 1 and 4 left
    // out, the remaining ones are Column 2 and Column 3. The "#notetype:" header names the type,
    // while the values of "#deck:" and "#tags:" do not appear in the result.
    QTest::newRow("guid, deck and note type name")
        << QByteArray("#separator:tab\n#guid column:1\n#deck column:4\n#notetype:Basic\n#deck:French\n"
                      "#tags:x\nq1w2\tchat\tcat\tFrench\n")
        << lines({tab, u"Basic (Column 2|Column 3)"_qs, u"chat|cat"_qs});
    // The rows alternate between two types, and each type collects its own in file order. Cloze
    // shows index 0 because its text, column 2 of the file, is the first field kept. The short
    // chien row only lacks its tags and so loses nothing.
    QTest::newRow("note types grouped in first-seen order")
        << QByteArray("#separator:tab\n#html:true\n#notetype column:1\n#tags column:4\n"
                      "Basic\tchat\tcat\tanimal\n"
                      "Cloze\t{{c1::Paris}} is in France\t<i>extra</i>\t\n"
                      "Basic\tchien\tdog\n"
                      "Cloze\t{{c1::Rome}}\t\tcity\n")
        << lines({tab, u"Basic (Column 2|Column 3)"_qs, u"chat|cat"_qs, u"chien|dog"_qs,
                  u"Cloze (Column 2|Column 3) cloze:0"_qs, u"{{c1::Paris}} is in France|extra"_qs,
                  u"{{c1::Rome}}|"_qs});
    // Columns 2 and 3 both have markers in two of three notes, and the earlier one is taken, as
    // index 1.
    QTest::newRow("cloze field: the first with markers in most notes")
        << QByteArray("#separator:tab\nx\t{{c1::a}}\t{{c1::b}}\ny\t{{c2::c}}\t\nz\tplain\t{{c1::d}}\n")
        << lines({tab, u"Notes (Column 1|Column 2|Column 3) cloze:1"_qs, u"x|{{c1::a}}|{{c1::b}}"_qs,
                  u"y|{{c2::c}}|"_qs, u"z|plain|{{c1::d}}"_qs});
    // Markers in one note of two, exactly half, do not make a cloze field.
    QTest::newRow("markers in too few notes") << QByteArray("#separator:tab\n{{c1::a}}\tb\nc\td\n")
                                              << lines({tab, notes, u"{{c1::a}}|b"_qs, u"c|d"_qs});
    // One column is enough here, because a deletion gives both a prompt and an answer. The same
    // shape without markers is an error, as exportErrors_data() shows.
    QTest::newRow("one field with deletions")
        << QByteArray("#separator:tab\n{{c1::Paris}} is in France\n")
        << lines({tab, u"Notes (Column 1) cloze:0"_qs, u"{{c1::Paris}} is in France"_qs});
    // Unlike in a CSV file, words such as Front and Back are not taken for column names: in an
    // export a header line gives those.
    QTest::newRow("first row is a note")
        << QByteArray("#separator:tab\nFront\tBack\n") << lines({tab, notes, u"Front|Back"_qs});
}

void TstDecktext::flashcardExport() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, deck);
    const Deck read = DelimitedText::readFlashcardExport(bytes);
    QCOMPARE(dump(read), deck);
    for (const NoteType& type : read.types) {
        // Holds for each type in each row: an export offers no choice about its first row, and
        // that row is a note.
        QVERIFY(!type.headerChoosable);
        QVERIFY(!type.firstRowNamesFields);
    }
}

void TstDecktext::exportErrors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("headers only") << QByteArray("#separator:tab\n#html:true\n")
                                  << u"The file holds no notes."_qs;
    QTest::newRow("unknown separator") << QByteArray("#separator:Banana\na\tb\n")
                                       << u"The file's separator header names no separator: “Banana”."_qs;
    // A quote already serves to enclose fields, so it is refused although it is a single
    // character.
    QTest::newRow("quote as separator")
        << QByteArray("#separator:\"\na\tb\n") << u"The file's separator header names no separator: “\"”."_qs;
    QTest::newRow("one column") << QByteArray("#separator:tab\nonly\nfields\n")
                                << u"The file has only one column: a pair needs two."_qs;
}

void TstDecktext::exportErrors() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const Deck deck = DelimitedText::readFlashcardExport(bytes);
    QCOMPARE(deck.error, error);
    QVERIFY(deck.types.isEmpty());
}

void TstDecktext::pairsUnderChoices_data() {
    QTest::addColumn<QList<FieldChoice>>("choices"); // none: the usual ones
    QTest::addColumn<qsizetype>("atMost");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<qsizetype>("emptyNotes");
    QTest::addColumn<qsizetype>("cutParts");
    const QString longPart = QString(PhraseFile::kMaxPartLength, u'a');
    // A part is trimmed, loses its TABs and line breaks, and is cut to the
    // longest a part may be; a note with an empty part is left out.
    QTest::newRow("usual choices")
        << QList<FieldChoice>{} << qsizetype(-1)
        << QStringList{"Haus|house", "Tür|door way in", longPart + "|long", QString(999, u'b') + "|emoji at the cut",
                       "[...] is in France|Paris", "Paris is in [...]|France"}
        << qsizetype(2) << qsizetype(2);
    // The second field number gives Part B: {true, 2, 0} makes Example the question and Word the
    // answer. Baum now has both parts, and the cloze type is switched off, so its note without a
    // deletion is not counted as empty either.
    QTest::newRow("example to word, no clozes")
        << QList<FieldChoice>{{true, 2, 0}, {false, 0, 0}} << qsizetype(-1)
        << QStringList{"Das Haus ist alt.|Haus", "picture only|Baum", "x|Tür", "y|" + longPart,
                       "z|" + QString(999, u'b')}
        << qsizetype(0) << qsizetype(2);
    QTest::newRow("clozes only") << QList<FieldChoice>{{false, 0, 1}, {true, 0, 0}} << qsizetype(-1)
                                 << QStringList{"[...] is in France|Paris", "Paris is in [...]|France"}
                                 << qsizetype(1) << qsizetype(0);
    // The fields are numbered 0 to 2, so 3 names none. The type then gives no pairs, and its notes
    // are not counted as empty.
    QTest::newRow("a field that is not there") << QList<FieldChoice>{{true, 0, 3}, {false, 0, 0}}
                                                << qsizetype(-1) << QStringList{} << qsizetype(0) << qsizetype(0);
    // Reading stops once two pairs exist. Baum lies between them and is counted, but the two parts
    // that would be cut and the cloze notes are not reached.
    QTest::newRow("the first two") << QList<FieldChoice>{} << qsizetype(2) << QStringList{"Haus|house", "Tür|door way in"}
                                   << qsizetype(1) << qsizetype(0);
}

void TstDecktext::pairsUnderChoices() {
    QFETCH(QList<FieldChoice>, choices);
    QFETCH(qsizetype, atMost);
    QFETCH(QStringList, pairs);
    QFETCH(qsizetype, emptyNotes);
    QFETCH(qsizetype, cutParts);
    // A limit of -1 takes all pairs. An empty list of choices makes pairsOf() use the usual ones,
    // and a list holds one choice for each type, in the deck's order.
    const DeckPairs got = pairsOf(wordsAndClozes(), choices, atMost);
    QCOMPARE(pairLines(got.pairs), pairs);
    QCOMPARE(got.emptyNotes, emptyNotes);
    QCOMPARE(got.cutParts, cutParts);
}

void TstDecktext::mergeAddsEachNewPairOnce_data() {
    QTest::addColumn<PhraseList>("table");
    QTest::addColumn<PhraseList>("imported");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<PhraseList>("expected");
    const PhraseList table{{"a", "1"}, {"b", "2"}, {"a", "1"}};
    // The last pair guards the comparison itself: "a1" with an empty part and "a" with "1" read
    // the same when joined without a separator, yet they are different pairs. Four of the six are
    // new to the table: b is there already, and the second c repeats the first.
    const PhraseList imported{{"b", "2"}, {"c", "3"}, {"c", "3"}, {"A", "1"}, {"a", "10"}, {"a1", ""}};
    // Pairs are the same only when both parts are, to the letter; rows the
    // table held twice before stay as they were.
    QTest::newRow("added") << table << imported << false
                           << PhraseList{{"a", "1"}, {"b", "2"}, {"a", "1"}, {"c", "3"}, {"A", "1"}, {"a", "10"},
                                         {"a1", ""}};
    QTest::newRow("replacing") << table << imported << true
                               << PhraseList{{"b", "2"}, {"c", "3"}, {"A", "1"}, {"a", "10"}, {"a1", ""}};
    QTest::newRow("nothing new") << table << PhraseList{{"b", "2"}} << false << table;
    QTest::newRow("into an empty table") << PhraseList{} << PhraseList{{"x", "y"}, {"x", "y"}} << false
                                         << PhraseList{{"x", "y"}};
}

void TstDecktext::mergeAddsEachNewPairOnce() {
    QFETCH(PhraseList, table);
    QFETCH(PhraseList, imported);
    QFETCH(bool, replace);
    QFETCH(PhraseList, expected);
    PhraseTable merged(table);
    const qsizetype added = mergePairs(merged, PhraseTable(imported), replace);
    // The order counts as well: rows already in the table come first, then the new ones as they
    // were imported.
    QCOMPARE(merged.toList(), expected);
    // What the preview counts before the merge.
    QCOMPARE(countNewPairs(replace ? PhraseTable() : PhraseTable(table), PhraseTable(imported)), added);
    // When replacing, all rows left were added, 5 in the example; otherwise the growth counts, 7 -
    // 3 = 4.
    QCOMPARE(added, replace ? expected.size() : expected.size() - table.size());
}

void TstDecktext::readDeckByContent_data() {
    QTest::addColumn<QString>("name");       // empty: a folder
    QTest::addColumn<QByteArray>("content"); // of the file
    QTest::addColumn<QStringList>("deck");   // format, then what dump() shows after it, or the error
    // What a file is comes from its content first: a phrase file's TAB
    // line is read by Load File's rules even in a .tsv, export headers win
    // over the name, and any other text is CSV.
    QTest::newRow("phrase file") << "words.txt" << QByteArray("Haus\tHouse\nTür\tDoor\tthird\n\nafter\tempty\n")
                                 << QStringList{"Text, TAB-separated", "Phrases (Part A|Part B)", "Haus|House", "Tür|Door"};
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end: 2 bytes of byte order mark and 4 characters of 2 bytes make 10.
    QTest::newRow("phrase file in UTF-16")
        << "words.tsv" << QByteArray("\xff\xfeH\0\t\0h\0\n\0", 10)
        << QStringList{"Text, TAB-separated", "Phrases (Part A|Part B)", "H|h"};
    // The name .csv outweighs the TAB line, so the same kind of content is read by the CSV rules
    // and gets numbered columns.
    QTest::newRow("csv by its name") << "words.csv" << QByteArray("Haus\tHouse\nTür\tDoor\n")
                                     << QStringList{"CSV (TAB-separated)", "Rows (Column 1|Column 2)", "Haus|House",
                                                    "Tür|Door"};
    QTest::newRow("csv by its content") << "words" << QByteArray("Haus;House\nTür;Door\n")
                                        << QStringList{"CSV (semicolon-separated)", "Rows (Column 1|Column 2)",
                                                       "Haus|House", "Tür|Door"};
    QTest::newRow("export") << "words.txt" << QByteArray("#separator:tab\n#html:false\nHaus\tHouse\n")
                            << QStringList{"Flashcard text export (TAB-separated)", "Notes (Column 1|Column 2)",
                                           "Haus|House"};
    // The literal is split because the E after the escape is a hexadecimal digit and would be read
    // as part of it.
    QTest::newRow("binary") << "tool" << QByteArray("\x7f" "ELF\x02\x01\0\0\0\0", 10)
                            << QStringList{"", "error: The file is neither a flashcard package nor text. Glimmora "
                                               "imports flashcard packages (.apkg), CSV files and text files."};
    // The first line looks like a phrase, but 16 of 4 + 16 = 20 characters are control characters.
    // The whole file is refused instead of keeping the one good line.
    QTest::newRow("phrase file that is not text")
        << "words.txt" << QByteArray("a\tb\n") + QByteArray(16, '\x01')
        << QStringList{"", "error: It is not a text file: 16 of its 20 characters are not UTF-8 text."};
    QTest::newRow("folder") << "" << QByteArray() << QStringList{"", "error: It is a folder, not a file."};
}

void TstDecktext::readDeckByContent() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, deck);
    QTemporaryDir dir;
    QString path = dir.path();
    if (!name.isEmpty()) {
        path = dir.filePath(name);
        // The file object lives only in this block. Leaving it closes the file and writes out its
        // buffer, so readDeck() finds the whole content on disk.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
    QCOMPARE(dump(readDeck(path)), deck);
}

// Creates a QCoreApplication but no GUI, so these tests run without a display.
QTEST_GUILESS_MAIN(TstDecktext)
#include "tst_decktext.moc"
