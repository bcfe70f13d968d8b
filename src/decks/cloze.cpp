#include "decks/cloze.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

constexpr QStringView kClose = u"}}";
constexpr QStringView kHintSeparator = u"::";
constexpr int kLongestNumber = 9; // digits; longer is not a deletion number

// The length of the marker "{{c<number>::" at `at`, and its number; 0 when
// there is none.
qsizetype markerAt(QStringView text, qsizetype at, int* number = nullptr) {
    if (!text.sliced(at).startsWith(u"{{c"))
        return 0;
    qsizetype i = at + 3;
    int value = 0;
    const qsizetype digitsStart = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - digitsStart < kLongestNumber) {
        value = value * 10 + (text[i].unicode() - '0');
        ++i;
    }
    if (i == digitsStart || !text.sliced(i).startsWith(kHintSeparator))
        return 0;
    if (number)
        *number = value;
    return i + kHintSeparator.size() - at;
}

// One deletion: where it is in the text, and its parts.
struct Deletion {
    int number = 0;
    qsizetype start = 0;       // of its marker
    qsizetype end = 0;         // after its "}}"
    qsizetype answerStart = 0; // after its marker
    qsizetype answerEnd = 0;   // its hint separator, or its "}}"
    qsizetype hintStart = -1;  // after the hint separator, or -1 without a hint
    qsizetype firstNested = 0; // while it is read: the first deletion found inside it
};

class Clozes {
public:
    explicit Clozes(QStringView text) : m_text(text) { find(); }

    bool isEmpty() const { return m_deletions.isEmpty(); }

    QList<int> numbers() const {
        QList<int> numbers;
        for (const Deletion& d : m_deletions)
            numbers.append(d.number);
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        return numbers;
    }

    // The text from `start` to `end` with deletions numbered `number`
    // blanked and the others showing their answers; the blanked answers go
    // to `answers`.
    QString render(qsizetype start, qsizetype end, int number, QStringList* answers) const {
        QString out;
        qsizetype at = start;
        for (qsizetype d = firstDeletionFrom(start); d < m_deletions.size(); ++d) {
            const Deletion& deletion = m_deletions.at(d);
            if (deletion.start >= end)
                break;
            if (deletion.start < at)
                continue; // inside a deletion already written
            out.append(m_text.sliced(at, deletion.start - at));
            if (deletion.number == number) {
                answers->append(render(deletion.answerStart, deletion.answerEnd, -1, nullptr).trimmed());
                if (deletion.hintStart < 0)
                    out.append(QLatin1String("[...]"));
                else
                    out.append(QLatin1Char('[') + hint(deletion) + QLatin1Char(']'));
            } else {
                out.append(render(deletion.answerStart, deletion.answerEnd, number, answers));
            }
            at = deletion.end;
        }
        out.append(m_text.sliced(at, end - at));
        return out;
    }

    QStringView text() const { return m_text; }

private:
    // The deletions whose "}}" closes their marker, innermost first closed
    // first; markers left open and stray "}}" are text. Then in text order.
    void find() {
        QVarLengthArray<Deletion, 8> open;
        qsizetype i = 0;
        while (i < m_text.size()) {
            int number = 0;
            if (const qsizetype marker = markerAt(m_text, i, &number)) {
                Deletion d;
                d.number = number;
                d.start = i;
                d.answerStart = i + marker;
                d.firstNested = m_deletions.size();
                open.append(d);
                i += marker;
            } else if (!open.isEmpty() && m_text.sliced(i).startsWith(kClose)) {
                Deletion d = open.last();
                open.removeLast();
                d.end = i + kClose.size();
                d.answerEnd = hintSeparator(d, i);
                if (d.answerEnd < i)
                    d.hintStart = d.answerEnd + kHintSeparator.size();
                else
                    d.answerEnd = i;
                m_deletions.append(d);
                i = d.end;
            } else {
                ++i;
            }
        }
        std::sort(m_deletions.begin(), m_deletions.end(),
                  [](const Deletion& a, const Deletion& b) { return a.start < b.start; });
    }

    // The first "::" of the deletion's answer up to `end` outside the
    // deletions nested in it (those found since its marker), or `end`.
    qsizetype hintSeparator(const Deletion& deletion, qsizetype end) const {
        qsizetype at = deletion.answerStart;
        while (at < end) {
            const qsizetype separator = m_text.sliced(0, end).indexOf(kHintSeparator, at);
            if (separator < 0)
                return end;
            const Deletion* around = nullptr;
            for (qsizetype n = deletion.firstNested; n < m_deletions.size(); ++n) {
                const Deletion& nested = m_deletions.at(n);
                if (nested.start <= separator && separator < nested.end)
                    around = &nested;
            }
            if (!around)
                return separator;
            at = around->end;
        }
        return end;
    }

    QString hint(const Deletion& deletion) const {
        return render(deletion.hintStart, deletion.end - kClose.size(), -1, nullptr).trimmed();
    }

    qsizetype firstDeletionFrom(qsizetype start) const {
        const auto it = std::lower_bound(m_deletions.begin(), m_deletions.end(), start,
                                         [](const Deletion& d, qsizetype at) { return d.start < at; });
        return it - m_deletions.begin();
    }

    QStringView m_text;
    QList<Deletion> m_deletions;
};

} // namespace

bool hasClozeDeletion(QStringView text) {
    for (qsizetype i = text.indexOf(u"{{c"); i >= 0; i = text.indexOf(u"{{c", i + 1)) {
        if (markerAt(text, i))
            return true;
    }
    return false;
}

QList<ClozePair> clozePairs(QStringView text) {
    const Clozes clozes(text);
    QList<ClozePair> pairs;
    if (clozes.isEmpty())
        return pairs;
    for (int number : clozes.numbers()) {
        QStringList answers;
        ClozePair pair;
        pair.prompt = clozes.render(0, text.size(), number, &answers);
        pair.answer = answers.join(QLatin1String(", "));
        pairs.append(pair);
    }
    return pairs;
}
