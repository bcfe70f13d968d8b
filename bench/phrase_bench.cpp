// Phrase-table figures for bench/run-phrases. Each mode does one thing and
// prints what it measured as NAME=VALUE pairs on one line of standard output.
//
//   phrase_bench generate FILE N          N made-up rows, the same ones every time
//   phrase_bench load-sort FILE           PhraseFile::read, then sortByPartA
//   phrase_bench save FILE OUT            reads FILE (not timed), then PhraseFile::write to OUT;
//                                         serialize_ms is PhraseFile::serialize (all rows into one
//                                         buffer, which a save does not do) timed on its own
//   phrase_bench open-window CONFIG_DIR   the maintenance window on CONFIG_DIR/glimmora4.txt,
//                                         from its creation until it is exposed, and the
//                                         process's peak resident memory
//
// Times are wall-clock milliseconds, memory is in kB. Exit status 0 when the
// mode did its work, 1 when it failed (with the reason on standard error),
// 2 on a usage error.

#include "gui/phrases/phraseeditor.h"
#include "core/phrasefile.h"
#include "core/phrasestore.h"
#include "platform/qtservices.h"
#include "benchsupport.h"
#include "madeupphrases.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using bench::ms;
using bench::procStatusKb;

int fail(const QString& reason) {
    std::fprintf(stderr, "phrase_bench: %s\n", qPrintable(reason));
    return 1;
}

// --- generate ---------------------------------------------------------------

using madeup::Lcg;
using madeup::appendPartA;
using madeup::appendPartB;

int generate(const QString& path, qint64 count) {
    QElapsedTimer timer;
    timer.start();
    Lcg rng(madeup::kSeed);
    std::string data;
    data.reserve(size_t(count) * 32);
    qint64 accentedRows = 0;
    for (qint64 row = 0; row < count; ++row) {
        const bool accented = rng.chance(5);
        accentedRows += accented;
        appendPartA(data, rng, accented);
        data += '\t';
        appendPartB(data, rng, accented);
        data += '\n';
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(data.data(), qint64(data.size())) != qint64(data.size()))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    file.close();
    std::printf("mode=generate rows=%lld non_ascii_rows=%lld bytes=%zu ms=%.1f\n", count, accentedRows,
                data.size(), ms(timer.nsecsElapsed()));
    return 0;
}

// --- load-sort, save ----------------------------------------------------------

int loadSort(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    PhraseTable rows;
    QString error;
    if (!PhraseFile::read(path, rows, &error))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, error));
    const qint64 loaded = timer.nsecsElapsed();
    rows.sortByPartA();
    const qint64 sorted = timer.nsecsElapsed();
    std::printf("mode=load-sort rows=%lld load_ms=%.1f sort_ms=%.1f ms=%.1f hwm_kb=%lld\n",
                qint64(rows.size()), ms(loaded), ms(sorted - loaded), ms(sorted), procStatusKb("VmHWM"));
    std::fflush(stdout);
    return 0;
}

int save(const QString& from, const QString& to) {
    PhraseTable rows;
    QString error;
    if (!PhraseFile::read(from, rows, &error))
        return fail(QStringLiteral("cannot read %1: %2").arg(from, error));
    QElapsedTimer timer;
    timer.start();
    error = PhraseFile::write(to, rows);
    const qint64 written = timer.nsecsElapsed();
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot write %1: %2").arg(to, error));
    // Turning the rows into one buffer of bytes (a save writes them in pieces
    // instead): timed on its own,
    // afterwards, so that it does not warm anything for the figure above.
    timer.restart();
    const QByteArray bytes = PhraseFile::serialize(rows);
    const qint64 serialized = timer.nsecsElapsed();
    std::printf("mode=save rows=%lld bytes=%lld ms=%.1f serialize_ms=%.1f\n", qint64(rows.size()),
                QFileInfo(to).size(), ms(written), ms(serialized));
    std::fflush(stdout);
    return 0;
}

// --- open-window ----------------------------------------------------------------

int openWindow(int argc, char* argv[], const QString& configDir) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The real platform services put the Preferences folder at $XDG_CONFIG_HOME.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    const qint64 appReady = sinceStart.nsecsElapsed();

    platform::QtServices os;
    const PhraseStore store(os.folders().preferencesFolder());
    // Without a store file the window would open on the built-in list.
    if (!QFileInfo(store.path()).isFile())
        return fail(QStringLiteral("no store file at %1").arg(store.path()));

    QElapsedTimer timer;
    timer.start();
    // As the program opens it: the store read, the window made on its table.
    const PhraseStore::Loaded loaded = store.load();
    auto* window = new PhraseEditor(loaded.table, store, os.dialogs(), os.folders().documentsFolder());
    const qint64 created = timer.nsecsElapsed();
    window->show();
    const qint64 shown = timer.nsecsElapsed();

    bool timedOut = false;
    QTimer::singleShot(10000, &application, [&timedOut] { timedOut = true; });
    while (!timedOut && !(window->windowHandle() && window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 exposed = timer.nsecsElapsed();
    if (timedOut)
        return fail(QStringLiteral("the window was not exposed within 10 s"));

    std::printf("mode=open-window rows=%d app_ms=%.1f create_ms=%.1f show_ms=%.1f expose_ms=%.1f ms=%.1f "
                "hwm_kb=%lld rss_kb=%lld\n",
                window->rowCount(), ms(appReady), ms(created), ms(shown - created), ms(exposed - shown),
                ms(exposed), procStatusKb("VmHWM"), procStatusKb("VmRSS"));
    std::fflush(stdout);
    // Deleted without closing: closing would save the table to the store file.
    delete window;
    return 0;
}

int usage() {
    std::fputs(
        "usage: phrase_bench generate FILE N | load-sort FILE | save FILE OUT | open-window CONFIG_DIR\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return usage();
    const QByteArray mode = argv[1];
    const QString arg1 = QFile::decodeName(argv[2]);

    if (mode == "open-window" && argc == 3)
        return openWindow(argc, argv, arg1);

    QCoreApplication application(argc, argv);
    if (mode == "generate" && argc == 4) {
        bool ok = false;
        const qint64 count = QByteArray(argv[3]).toLongLong(&ok);
        if (!ok || count < 0)
            return usage();
        return generate(arg1, count);
    }
    if (mode == "load-sort" && argc == 3)
        return loadSort(arg1);
    if (mode == "save" && argc == 4)
        return save(arg1, QFile::decodeName(argv[3]));
    return usage();
}
