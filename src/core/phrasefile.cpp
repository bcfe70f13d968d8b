#include "phrasefile.h"

#include "savefile.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace PhraseFile {

namespace {

QString decodeUtf8(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

// Where the line that starts at pos ends: the first CR or LF, or the end.
qsizetype lineEnd(QByteArrayView data, qsizetype pos)
{
    const char* begin = data.data() + pos;
    const qsizetype left = data.size() - pos;
    const void* lf = std::memchr(begin, '\n', size_t(left));
    const qsizetype lfAt = lf ? static_cast<const char*>(lf) - data.data() : data.size();
    const void* cr = std::memchr(begin, '\r', size_t(lfAt - pos));
    return cr ? static_cast<const char*>(cr) - data.data() : lfAt;
}

} // namespace

PhraseList parse(QByteArrayView data)
{
    QByteArray converted;
    if (data.startsWith("\xEF\xBB\xBF")) {
        data = data.sliced(3);
    } else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf16(data);
        converted = text.toUtf8();
        data = converted;
    }

    PhraseList rows;
    qsizetype pos = 0;
    const qsizetype n = data.size();
    while (pos < n) {
        const qsizetype end = lineEnd(data, pos);
        if (end == pos)
            break; // an empty line ends the reading
        const QByteArrayView line = data.sliced(pos, end - pos);
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) {
            rows.append(Phrase{decodeUtf8(line), QString()});
        } else {
            QByteArrayView rest = line.sliced(tab + 1);
            const qsizetype second = rest.indexOf('\t');
            if (second >= 0)
                rest = rest.first(second);
            rows.append(Phrase{decodeUtf8(line.first(tab)), decodeUtf8(rest)});
        }
        pos = end + 1;
        if (data[end] == '\r' && pos < n && data[pos] == '\n')
            ++pos;
    }
    return rows;
}

QByteArray serialize(const PhraseList& rows)
{
    QByteArray out;
    qsizetype size = 0;
    for (const Phrase& p : rows)
        size += (p.partA.size() + p.partB.size()) * 3 + 2;
    out.reserve(size);
    for (const Phrase& p : rows) {
        out += p.partA.toUtf8();
        out += '\t';
        out += p.partB.toUtf8();
        out += '\n';
    }
    return out;
}

bool read(const QString& path, PhraseList& rows, QString* error)
{
    QByteArray data;
    const QString reason = readWholeFile(path, data);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    rows = parse(data);
    return true;
}

QString write(const QString& path, const PhraseList& rows)
{
    return writeFileAtomically(path, serialize(rows));
}

} // namespace PhraseFile

QString cleanPart(const QString& part)
{
    QString clean = part;
    for (QChar& c : clean) {
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return clean;
}

void sortByPartA(PhraseList& rows)
{
    // Fold the case of each key once, then sort by plain comparison.
    std::vector<QString> keys;
    keys.reserve(size_t(rows.size()));
    for (const Phrase& p : rows)
        keys.push_back(p.partA.toCaseFolded());
    std::vector<qsizetype> order(size_t(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    PhraseList sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : order)
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

QString formatRowCount(qint64 count)
{
    if (count == 0)
        return QString();
    QString digits = QString::number(count < 0 ? -count : count);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return count < 0 ? u'-' + digits : digits;
}
