// The program's speaker on the system's real speech engine, for the
// end-to-end test of speech: starts the engine, tells how many voices and
// languages it has, then says each TEXT in its LANGUAGE in turn, telling
// when the engine begins and when it has finished.
//
//   speech_probe LANGUAGE TEXT [LANGUAGE TEXT...]
//
// Prints "voices N", "languages N", then "begun" and "finished" for each
// text. Exits 0 when all were said, 2 when the engine is unavailable
// ("unavailable: <why>"), 3 when the engine did not answer in time.
#include "platform/qtspeaker.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: speech_probe LANGUAGE TEXT [LANGUAGE TEXT...]\n");
        return 64;
    }
    platform::QtSpeaker speaker;
    int next = 0;
    const auto sayNext = [&] {
        if (next >= args.size()) {
            app.exit(0);
            return;
        }
        platform::Utterance utterance;
        utterance.voice.language = args[next];
        utterance.text = args[next + 1];
        next += 2;
        speaker.say(utterance);
    };
    QObject::connect(&speaker, &platform::Speaker::statusChanged, &app, [&] {
        if (speaker.status() != platform::Speaker::Status::Available) {
            std::printf("unavailable: %s\n", qPrintable(speaker.problem()));
            app.exit(2);
            return;
        }
        QSet<QString> languages;
        for (const SpeechVoice& voice : speaker.voices())
            languages.insert(voice.language.name());
        std::printf("voices %lld\nlanguages %lld\n", qlonglong(speaker.voices().size()),
                    qlonglong(languages.size()));
        std::fflush(stdout);
        sayNext();
    });
    QObject::connect(&speaker, &platform::Speaker::begun, &app, [] {
        std::printf("begun\n");
        std::fflush(stdout);
    });
    QObject::connect(&speaker, &platform::Speaker::finished, &app, [&] {
        std::printf("finished\n");
        std::fflush(stdout);
        sayNext();
    });
    QTimer::singleShot(60000, &app, [&] {
        std::printf("no answer from the speech engine\n");
        app.exit(3);
    });
    return app.exec();
}
