// Writes the program's files the way the program does, in child processes
// that a test can kill at any moment of the write.
//
// crash_victim make PATH ROWS SEED          writes a phrase file of ROWS made-up rows
// crash_victim phrases PATH SOURCE1 SOURCE2 reads two phrase files, then serves
// crash_victim settings PATH PARTA1 PARTA2  two settings contents, then serves
// crash_victim progress PATH SEED1 SEED2     two progress books of CRASH_ROWS / 2 pairs, then serves
//
// Serving: prints "ready"; then for each line "0" or "1" on standard input it
// forks a child that prints "go PID" and writes content 0 or 1 to PATH, waits
// for the child (finished or killed) and prints "done".
#include "core/phrasefile.h"
#include "core/settings.h"
#include "learning/progressbook.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int serve(const std::function<void(int)>& write) {
    std::puts("ready");
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
        const int which = line[0] == '1' ? 1 : 0;
        const pid_t child = ::fork();
        if (child == 0) {
            std::printf("go %d\n", int(::getpid()));
            std::fflush(stdout);
            write(which);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        std::puts("done");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5 && argc != 6)
        return 2;
    const QByteArray mode(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "make") {
        const int rows = QByteArray(argv[3]).toInt();
        const QString seed = QString::fromLatin1(argv[4]);
        PhraseTable table;
        table.reserve(rows, qsizetype(rows) * 24);
        for (int i = 0; i < rows; ++i)
            table.append(QString(seed + QString::number(i)),
                         QString(QStringLiteral("answer ") + seed + QString::number(i)));
        return PhraseFile::write(path, table).isEmpty() ? 0 : 1;
    }
    if (mode == "phrases") {
        PhraseTable tables[2];
        QString error;
        for (int i = 0; i < 2; ++i)
            if (!PhraseFile::read(QString::fromLocal8Bit(argv[3 + i]), tables[i], &error))
                return 1;
        return serve([&](int which) { PhraseFile::write(path, tables[which]); });
    }
    if (mode == "settings") {
        Settings contents[2] = {Settings::defaults(), Settings::defaults()};
        contents[0].partATime = QByteArray(argv[3]).toInt();
        contents[1].partATime = QByteArray(argv[4]).toInt();
        return serve([&](int which) { writeSettingsFile(path, contents[which]); });
    }
    if (mode == "progress") {
        ProgressBook books[2];
        for (int b = 0; b < 2; ++b) {
            const QString seed = QString::fromLocal8Bit(argv[3 + b]);
            for (int i = 0; i < CRASH_ROWS / 2; ++i)
                books[b].add(QString(seed + QString::number(i)), QString(QStringLiteral("answer ") + seed),
                             PhraseProgress{1 + i % 5, i, i / 2, i / 3, QDate(2026, 1 + i % 12, 1 + i % 28)});
            books[b].setDays({DayGrades{QDate(2026, 12, 1), b, 1 - b}});
        }
        return serve([&](int which) { ProgressFile::write(path, books[which]); });
    }
    return 2;
}
