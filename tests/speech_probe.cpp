// The program's speaker on the system's real speech engine, for the
// end-to-end test of speech. It starts the engine, tells how many voices and
// languages it has, then:
//
//   speech_probe say LANGUAGE TEXT [LANGUAGE TEXT...]
//       says each text in its language, one after the other's end;
//   speech_probe cut LANGUAGE TEXT1 TEXT2
//       says TEXT1 and at once TEXT2, which cuts it off;
//   speech_probe stop LANGUAGE TEXT
//       says TEXT and stops it at once, then waits two seconds.
//
// Prints "voices N" and "languages N", then "begun N" and "finished N" as
// the engine reports on utterance N (counted from 1), and "done". Exits 0,
// or 2 when the engine is unavailable ("unavailable: <why>"), 3 when it did
// not answer in time.
#include "platform/qtspeaker.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace {
void print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    const QStringList rest = args.mid(1);
    if (!((mode == "say" && !rest.isEmpty() && rest.size() % 2 == 0) || (mode == "cut" && rest.size() == 3) ||
          (mode == "stop" && rest.size() == 2))) {
        std::fprintf(stderr, "usage: speech_probe say|cut|stop LANGUAGE TEXT...\n");
        return 64;
    }
    platform::QtSpeaker speaker;
    const auto utterance = [](const QString& language, const QString& text) {
        platform::Utterance u;
        u.voice.language = language;
        u.text = text;
        return u;
    };
    int next = 0; // say: the next pair of `rest`
    const auto sayNext = [&] {
        if (next >= rest.size()) {
            print(QStringLiteral("done"));
            app.exit(0);
            return;
        }
        speaker.say(utterance(rest[next], rest[next + 1]));
        next += 2;
    };
    QObject::connect(&speaker, &platform::Speaker::statusChanged, &app, [&] {
        if (speaker.status() != platform::Speaker::Status::Available) {
            print(QStringLiteral("unavailable: ") + speaker.problem());
            app.exit(2);
            return;
        }
        QSet<QString> languages;
        for (const SpeechVoice& voice : speaker.voices())
            languages.insert(voice.language.name());
        print(QStringLiteral("voices %1").arg(speaker.voices().size()));
        print(QStringLiteral("languages %1").arg(languages.size()));
        if (mode == "say") {
            sayNext();
        } else if (mode == "cut") {
            speaker.say(utterance(rest[0], rest[1]));
            speaker.say(utterance(rest[0], rest[2]));
        } else {
            speaker.say(utterance(rest[0], rest[1]));
            speaker.stop();
            QTimer::singleShot(2000, &app, [&] {
                print(QStringLiteral("done"));
                app.exit(0);
            });
        }
    });
    QObject::connect(&speaker, &platform::Speaker::begun, &app,
                     [](int utterance) { print(QStringLiteral("begun %1").arg(utterance)); });
    QObject::connect(&speaker, &platform::Speaker::finished, &app, [&](int utterance) {
        print(QStringLiteral("finished %1").arg(utterance));
        if (mode == "say") {
            sayNext();
        } else if (mode == "cut" && utterance == 2) {
            // Anything more about the one cut off would come now.
            QTimer::singleShot(1000, &app, [&] {
                print(QStringLiteral("done"));
                app.exit(0);
            });
        }
    });
    QTimer::singleShot(60000, &app, [&] {
        print(QStringLiteral("no answer from the speech engine"));
        app.exit(3);
    });
    return app.exec();
}
