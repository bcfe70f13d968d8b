#include "decks/cloze.h"

#include <algorithm>
#include <vector>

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

// What one text's pairs may write in all, in characters: each pair's
// prompt is about as long as the text.
constexpr qsizetype kWrittenChars = qsizetype(16) << 20;

// One deletion: where it is in the text, and its parts.
struct Deletion {
    int number = 0;
    qsizetype start = 0;       // of its marker
    qsizetype end = 0;         // after its "}}"
    qsizetype answerStart = 0; // after its marker
    qsizetype answerEnd = 0;   // its hint separator, or its "}}"
    qsizetype hintStart = -1;  // after the hint separator, or -1 without a hint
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
    // to `answers`. A blanked deletion's answer and hint are written with
    // `number` -1, which blanks nothing: the calls go two deep at most, and
    // the deletions nested in others are walked with a list of their own.
    QString render(qsizetype start, qsizetype end, int number, QStringList* answers) const {
        struct Shown {
            qsizetype answerEnd; // where its answer, shown, ends
            qsizetype end;       // where the text goes on after it
        };
        std::vector<Shown> shown; // the deletions being shown, innermost last
        QString out;
        qsizetype at = start;
        qsizetype d = firstDeletionFrom(start);
        for (;;) {
            const qsizetype limit = shown.empty() ? end : shown.back().answerEnd;
            while (d < m_deletions.size() && m_deletions.at(d).start < at)
                ++d; // inside a deletion already written, or in a hint left out
            if (d < m_deletions.size() && m_deletions.at(d).start < limit) {
                const Deletion& deletion = m_deletions.at(d);
                out.append(m_text.sliced(at, deletion.start - at));
                if (deletion.number == number) {
                    answers->append(render(deletion.answerStart, deletion.answerEnd, -1, nullptr).trimmed());
                    if (deletion.hintStart < 0)
                        out.append(QLatin1String("[...]"));
                    else
                        out.append(QLatin1Char('[') + hint(deletion) + QLatin1Char(']'));
                    at = deletion.end;
                } else {
                    shown.push_back(Shown{deletion.answerEnd, deletion.end});
                    at = deletion.answerStart;
                }
                ++d;
                continue;
            }
            out.append(m_text.sliced(at, limit - at));
            if (shown.empty())
                break;
            at = shown.back().end; // past its hint and its "}}"
            shown.pop_back();
        }
        return out;
    }

    QStringView text() const { return m_text; }

private:
    // The deletions whose "}}" closes their marker, innermost first closed
    // first; markers left open and stray "}}" are text. Then in text order.
    // A deletion's hint separator is its first "::" outside the deletions
    // nested in it: one seen while it is the innermost open one. (A marker
    // opened inside a deletion that is closed is closed first, so no marker
    // left open lies inside a deletion.)
    void find() {
        std::vector<Deletion> open;
        qsizetype i = 0;
        while (i < m_text.size()) {
            int number = 0;
            if (const qsizetype marker = markerAt(m_text, i, &number)) {
                Deletion d;
                d.number = number;
                d.start = i;
                d.answerStart = i + marker;
                d.answerEnd = -1; // no hint separator seen yet
                open.push_back(d);
                i += marker;
            } else if (!open.empty() && m_text.sliced(i).startsWith(kClose)) {
                Deletion d = open.back();
                open.pop_back();
                d.end = i + kClose.size();
                if (d.answerEnd >= 0)
                    d.hintStart = d.answerEnd + kHintSeparator.size();
                else
                    d.answerEnd = i;
                m_deletions.append(d);
                i = d.end;
            } else {
                if (!open.empty() && open.back().answerEnd < 0 && m_text.sliced(i).startsWith(kHintSeparator))
                    open.back().answerEnd = i;
                ++i;
            }
        }
        std::sort(m_deletions.begin(), m_deletions.end(),
                  [](const Deletion& a, const Deletion& b) { return a.start < b.start; });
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

QList<ClozePair> clozePairs(QStringView text, bool* capped) {
    if (capped)
        *capped = false;
    const Clozes clozes(text);
    QList<ClozePair> pairs;
    if (clozes.isEmpty())
        return pairs;
    QList<int> numbers = clozes.numbers();
    const qsizetype most =
        std::clamp<qsizetype>(kWrittenChars / std::max<qsizetype>(1, text.size()), 1, kMaxClozePairs);
    if (numbers.size() > most) {
        numbers.resize(most);
        if (capped)
            *capped = true;
    }
    for (int number : std::as_const(numbers)) {
        QStringList answers;
        ClozePair pair;
        pair.prompt = clozes.render(0, text.size(), number, &answers);
        pair.answer = answers.join(QLatin1String(", "));
        pairs.append(pair);
    }
    return pairs;
}
