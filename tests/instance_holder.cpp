// A running copy for the single-instance tests, in a process of its own:
//
//   instance_holder KEY
//
// claims KEY and prints how ("ours", "other" or "unguarded"); when it is the
// only one it stays, prints "activated" each time another start asks it to
// come forward, and reads commands on its standard input, one a line:
//   quit      ends the way the program does (it stops answering, then goes)
//   busy MS   stops answering for MS ms, as a copy saving a large table at
//             its quit does, then ends the same way
// The end of its standard input ends it too.
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <unistd.h>
#endif

namespace {
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: instance_holder KEY\n", stderr);
        return 2;
    }
    platform::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    using Claim = platform::SingleInstance::Claim;
    switch (instance.claim()) {
    case Claim::Ours:
        say("ours");
        break;
    case Claim::OtherAnswered:
        say("other");
        return 0;
    case Claim::Unguarded:
        say("unguarded");
        return 0;
    case Claim::OtherBusy:
        say("busy other");
        return 0;
    }
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, [] { say("activated"); });
#ifdef Q_OS_UNIX
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray heard;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        heard.append(buffer, got);
        while (heard.contains('\n')) {
            const qsizetype end = heard.indexOf('\n');
            const QList<QByteArray> words = heard.left(end).split(' ');
            heard.remove(0, end + 1);
            if (words.value(0) == "busy") {
                say("busy");
                QThread::msleep(words.value(1).toULong());
            }
            if (words.value(0) == "busy" || words.value(0) == "quit") {
                input.setEnabled(false);
                QCoreApplication::quit();
                return;
            }
        }
    });
#endif
    return QCoreApplication::exec();
}
