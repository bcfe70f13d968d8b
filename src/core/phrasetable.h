#pragma once

#include <QList>
#include <QString>

#include <initializer_list>

// One pair to memorise: a prompt (Part A) and its answer (Part B).
struct Phrase {
    QString partA;
    QString partB;

    friend bool operator==(const Phrase&, const Phrase&) = default;
};

using PhraseList = QList<Phrase>;

// Which part of a phrase: the prompt (A) or its answer (B).
enum class PhrasePart { A, B };

// The phrase table: an ordered list of phrases, duplicates allowed. All the
// text lives in one shared buffer and each row holds where its two parts
// are, so that a table of a million rows takes a few large blocks of memory
// rather than millions of small ones, and copies of a table share their text.
class PhraseTable {
public:
    PhraseTable() = default;
    PhraseTable(const PhraseList& rows);
    PhraseTable(std::initializer_list<Phrase> rows);

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    QStringView partA(qsizetype row) const { return part(m_rows.at(row).a, m_rows.at(row).aLength); }
    QStringView partB(qsizetype row) const { return part(m_rows.at(row).b, m_rows.at(row).bLength); }
    Phrase at(qsizetype row) const { return Phrase{partA(row).toString(), partB(row).toString()}; }
    Phrase first() const { return at(0); }
    Phrase last() const { return at(size() - 1); }

    void append(QStringView partA, QStringView partB);
    void append(const Phrase& phrase) { append(phrase.partA, phrase.partB); }
    void setPartA(qsizetype row, QStringView text);
    void setPartB(qsizetype row, QStringView text);
    void remove(qsizetype first, qsizetype count = 1);
    void clear();
    void reserve(qsizetype rows, qsizetype characters);
    // The characters the table's text takes, edited rows' old text included.
    qsizetype characters() const { return m_text.size(); }

    // Sorts by Part A ignoring case: each UTF-16 unit is case-folded on its
    // own, which for text within the Basic Multilingual Plane orders as
    // QString::compare with Qt::CaseInsensitive does. Rows with equal Part A
    // keep their order.
    void sortByPartA();

    PhraseList toList() const;

    friend bool operator==(const PhraseTable& a, const PhraseTable& b);

    class const_iterator {
    public:
        const_iterator(const PhraseTable* table, qsizetype row) : m_table(table), m_row(row) {}
        Phrase operator*() const { return m_table->at(m_row); }
        const_iterator& operator++() {
            ++m_row;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_row != other.m_row; }

    private:
        const PhraseTable* m_table;
        qsizetype m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Where a row's parts lie in the text.
    struct Entry {
        qsizetype a = 0;
        qsizetype b = 0;
        qsizetype aLength = 0;
        qsizetype bLength = 0;
    };
    // A table over a text and the places of its rows in it (for readers).
    static PhraseTable fromText(QString text, QList<Entry> rows);

private:
    QStringView part(qsizetype at, qsizetype length) const { return QStringView(m_text).sliced(at, length); }
    qsizetype store(QStringView text);
    // Points a part (its place and length) at a new copy of text.
    void replace(qsizetype& at, qsizetype& length, QStringView text);
    void compactIfWasteful();

    QString m_text;
    QList<Entry> m_rows;
    qsizetype m_unused = 0; // characters of m_text no row refers to any more
};

// A TAB or a line break inside a part would split it when the file is read
// back: each becomes a space.
QString cleanPart(const QString& part);

// A row count through the pattern "###,###,###": groups of three digits
// separated by commas; zero gives an empty text.
QString formatRowCount(qint64 count);
