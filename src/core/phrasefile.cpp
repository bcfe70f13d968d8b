#include "core/phrasefile.h"

#include "core/savefile.h"
#include "core/utf8.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace PhraseFile {

namespace {

// The decoder for a file that begins with these bytes: UTF-16 when it has a
// UTF-16 byte-order mark, else UTF-8. Either drops a byte-order mark.
// A decoder that can tell whether bytes of an unfinished character are left
// over at the end of the input.
class FileDecoder : public QStringDecoder {
public:
    explicit FileDecoder(QByteArrayView start)
        : QStringDecoder(start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")
                             ? QStringDecoder::Utf16
                             : QStringDecoder::Utf8) {}

    // Ends the decoding at `at`: an unfinished character at the end of the
    // file becomes U+FFFD rather than vanish.
    QChar* finish(QChar* at) const {
        if (state.remainingChars > 0)
            *at++ = QChar::ReplacementCharacter;
        return at;
    }
    // Whether the input ended inside a character.
    bool unfinished() const { return state.remainingChars > 0; }
};

// A part cut to at most kMaxPartLength characters, never inside a
// surrogate pair.
qsizetype cappedLength(QStringView all, qsizetype at, qsizetype length) {
    if (length <= kMaxPartLength)
        return length;
    qsizetype kept = kMaxPartLength;
    if (all[at + kept - 1].isHighSurrogate())
        --kept;
    return kept;
}

PhraseTable rowsOf(QString text, qsizetype* cutLines) {
    // The rows point into the text itself: nothing is copied per row.
    QList<PhraseTable::Entry> rows;
    const QStringView all(text);
    const qsizetype n = all.size();
    // At most one row per line end, and one more for a last line without one.
    rows.reserve(all.count(u'\n') + all.count(u'\r') + 1);
    qsizetype pos = 0;
    qsizetype cut = 0;
    // The next LF and CR at or after pos (n when there is none), each found
    // once, so that a file of one kind of line end is scanned once.
    qsizetype lf = -1;
    qsizetype cr = -1;
    const auto next = [&](char16_t c, qsizetype& cached) {
        if (cached < pos && cached != n) {
            cached = all.indexOf(c, pos);
            if (cached < 0)
                cached = n;
        }
        return cached;
    };
    while (pos < n) {
        const qsizetype end = std::min(next(u'\n', lf), next(u'\r', cr));
        if (end == pos)
            break; // an empty line ends the reading
        const QStringView line = all.sliced(pos, end - pos);
        PhraseTable::Entry e;
        e.a = pos;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            e.aLength = line.size();
            e.b = end;
        } else {
            e.aLength = tab;
            e.b = pos + tab + 1;
            const qsizetype second = line.indexOf(u'\t', tab + 1);
            e.bLength = (second < 0 ? line.size() : second) - (tab + 1);
        }
        const qsizetype aLength = cappedLength(all, e.a, e.aLength);
        const qsizetype bLength = cappedLength(all, e.b, e.bLength);
        if (aLength != e.aLength || bLength != e.bLength) {
            ++cut;
            e.aLength = aLength;
            e.bLength = bLength;
        }
        rows.append(e);
        pos = end + 1;
        if (end < n && all[end] == u'\r' && pos < n && all[pos] == u'\n')
            ++pos;
    }
    if (rows.capacity() > rows.size() + rows.size() / 4 + 16)
        rows.squeeze(); // CR LF line ends counted twice
    if (cutLines)
        *cutLines = cut;
    PhraseTable table = PhraseTable::fromText(std::move(text), std::move(rows));
    if (cut == 0)
        return table;
    // The rest of a cut line is not held on to: the rows get a text of their own.
    PhraseTable compact;
    for (qsizetype i = 0; i < table.size(); ++i)
        compact.append(table.partA(i), table.partB(i));
    return compact;
}

// Why these characters are plainly not text, or an empty text: a NUL
// character (a binary file, or UTF-16 without a byte-order mark read as
// UTF-8), or more than a small share of characters that are bytes not
// UTF-8 or control characters (a few stray bytes in a short file are not
// enough: they become U+FFFD).
QString notTextReason(QStringView text) {
    qsizetype odd = 0;
    for (QChar c : text) {
        if (c.unicode() == 0)
            return QCoreApplication::translate(
                "PhraseFile", "It is not a text file: it holds NUL characters (a binary file, or text in UTF-16 "
                              "without a byte-order mark).");
        if (c == QChar::ReplacementCharacter ||
            (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'))
            ++odd;
    }
    if (odd > kMinNonTextCharacters && odd * 100 > text.size() * kMaxNonTextPercent)
        return QCoreApplication::translate("PhraseFile",
                                           "It is not a text file: %1 of its %2 characters are not UTF-8 text.")
            .arg(odd)
            .arg(text.size());
    return QString();
}

} // namespace

namespace {

// The bytes as text, by the rules of phrase files (byte-order marks, UTF-16).
QString decodeAll(QByteArrayView data) {
    FileDecoder decoder(data.first(std::min<qsizetype>(data.size(), 2)));
    QString text(data.size() + 4, Qt::Uninitialized);
    QChar* at = decoder.finish(decoder.appendToBuffer(text.data(), data));
    text.truncate(at - text.constData());
    return text;
}

} // namespace

PhraseTable parse(QByteArrayView data) {
    return rowsOf(decodeAll(data), nullptr);
}

bool parseText(QByteArrayView bytes, PhraseTable& rows, QString* error) {
    QString text = decodeAll(bytes);
    if (const QString notText = notTextReason(text); !notText.isEmpty()) {
        if (error)
            *error = notText;
        return false;
    }
    rows = rowsOf(std::move(text), nullptr);
    return true;
}

bool holdsMoreThanTable(QByteArrayView data) {
    FileDecoder decoder(data.first(std::min<qsizetype>(data.size(), 2)));
    const QString text = decoder.decode(data);
    if (decoder.hasError() || decoder.unfinished())
        return true; // bytes that are not text come back as U+FFFD
    const QStringView all(text);
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        if (end == pos) {
            // An empty line ends the reading: anything after it but line ends is lost.
            for (QChar c : all.sliced(pos))
                if (c != u'\n' && c != u'\r')
                    return true;
            return false;
        }
        const QStringView line = all.sliced(pos, end - pos);
        if (line.count(u'\t') > 1)
            return true; // a third column
        const qsizetype tab = line.indexOf(u'\t');
        if ((tab < 0 ? line.size() : tab) > kMaxPartLength ||
            (tab >= 0 && line.size() - tab - 1 > kMaxPartLength))
            return true; // a part longer than a row keeps
        pos = end + 1;
        if (end < all.size() && all[end] == u'\r' && pos < all.size() && all[pos] == u'\n')
            ++pos;
    }
    return false;
}


namespace {

// Encodes the rows piece by piece into a small buffer handed to `sink`,
// so that writing a large table needs no copy of it in memory.
bool encodeRows(const PhraseTable& rows, const std::function<bool(const char*, qsizetype)>& sink) {
    // A piece of at most 1 MiB, and no larger than the whole table needs.
    qsizetype needed = 0;
    for (qsizetype i = 0; i < rows.size() && needed < (1 << 20); ++i)
        needed += (rows.partA(i).size() + rows.partB(i).size()) * 3 + 2;
    const qsizetype kPiece = std::clamp<qsizetype>(needed, 16, 1 << 20);
    std::vector<char> buffer(static_cast<size_t>(kPiece));
    char* const begin = buffer.data();
    char* at = begin;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringView a = rows.partA(i);
        const QStringView b = rows.partB(i);
        // Each UTF-16 unit takes at most three bytes of UTF-8.
        const qsizetype most = (a.size() + b.size()) * 3 + 2;
        if (at - begin + most > kPiece) {
            if (!sink(begin, at - begin))
                return false;
            at = begin;
            if (most > kPiece) {
                // A single huge row is encoded on its own.
                std::vector<char> line(static_cast<size_t>(most));
                char* end = appendUtf8(line.data(), a);
                *end++ = '\t';
                end = appendUtf8(end, b);
                *end++ = '\n';
                if (!sink(line.data(), end - line.data()))
                    return false;
                continue;
            }
        }
        at = appendUtf8(at, a);
        *at++ = '\t';
        at = appendUtf8(at, b);
        *at++ = '\n';
    }
    return sink(begin, at - begin);
}

} // namespace

QByteArray serialize(const PhraseTable& rows) {
    QByteArray out;
    encodeRows(rows, [&](const char* data, qsizetype size) {
        out.append(data, size);
        return true;
    });
    return out;
}

bool read(const QString& path, PhraseTable& rows, QString* error, qsizetype* cutLines) {
    const auto failed = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile file(path);
    if (const QString reason = openForReading(file); !reason.isEmpty())
        return failed(reason);
    // Decoded piece by piece straight into the table's text, so that the
    // file's bytes are never held whole beside it.
    // A byte gives at most one UTF-16 unit; four more leave room for the
    // units of a character whose bytes span two pieces, and for the ending.
    constexpr qsizetype kSlack = 4;
    FileDecoder decoder(file.peek(2));
    QString text(std::min(file.size(), kMaxReadBytes) + kSlack, Qt::Uninitialized);
    QChar* at = text.data();
    const QString reason = readInPieces(file, [&](QByteArrayView piece) {
        const qsizetype used = at - text.constData();
        if (used + piece.size() + kSlack > text.size()) {
            // The file grew while being read.
            text.resize(used + piece.size() + kSlack);
            at = text.data() + used;
        }
        at = decoder.appendToBuffer(at, piece);
    });
    if (!reason.isEmpty())
        return failed(reason);
    at = decoder.finish(at);
    text.truncate(at - text.constData());
    if (const QString notText = notTextReason(text); !notText.isEmpty())
        return failed(notText);
    rows = rowsOf(std::move(text), cutLines);
    return true;
}

QString write(const QString& path, const PhraseTable& rows) {
    return writeFileAtomically(path, [&](QIODevice& out) {
        return encodeRows(rows,
                          [&](const char* data, qsizetype size) { return out.write(data, size) == size; });
    });
}

KeptCopy keepCopyIfFuller(const QString& path) {
    KeptCopy kept;
    // Nothing is kept, nor moved aside, where no file may be written: saving
    // there fails and says why.
    if (!writeTarget(path).isEmpty())
        return kept;
    const QFileInfo info(path);
    // A folder in the file's place is no file to keep: saving over it fails and says so.
    if ((!info.exists() && !info.isSymLink()) || info.isDir())
        return kept;
    QByteArray old;
    const bool readable = readWholeFile(path, old).isEmpty();
    if (readable && !holdsMoreThanTable(old))
        return kept;
    kept.path = path + QStringLiteral(".bak");
    if (readable) {
        kept.error = writeFileAtomically(kept.path, old);
    } else {
        // What cannot be read cannot be copied: it is moved aside whole.
        QFile::remove(kept.path);
        QFile file(path);
        if (!file.rename(kept.path))
            kept.error = file.errorString();
    }
    return kept;
}

} // namespace PhraseFile
