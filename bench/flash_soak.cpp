// A long run on the manual clock: 100,000 phrases flashed through the real
// program (run, band and windows, with the fake platform), printing the
// resident memory every 10,000 phrases. Built with the sanitizers
// (make test-asan builds it too), LeakSanitizer reports anything left at exit.
//
// flash_soak [PHRASES]
#include "app/app.h"
#include "gui/control/controlwindow.h"
#include "gui/setup/setupwindow.h"
#include "core/phrasefile.h"
#include "platform/fake/fakeservices.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says at every phrase that it cannot raise a window.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtWarningMsg || !message.contains(QLatin1String("raise()")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication application(argc, argv);
    const long phrases = argc > 1 ? std::atol(argv[1]) : 100000;
    QTemporaryDir prefs;
    platform::FakeServices os;
    os.fakeFolders.preferences = prefs.path();
    os.fakeScreen.size = QSize(640, 400); // a small band keeps each drawing quick
    PhraseList table;
    for (int i = 0; i < 500; ++i)
        table.append({QStringLiteral("Prompt number %1").arg(i), QStringLiteral("Answer number %1").arg(i)});
    PhraseFile::write(prefs.filePath(QStringLiteral("glimmora4.txt")), table);
    QFile settings(prefs.filePath(QStringLiteral("glimmora3.txt")));
    settings.open(QIODevice::WriteOnly);
    settings.write(
        "#AOnscreenTime 1000\n#BOnScreenTime 1000\n#PeriodBetweenFlashes 5000\n#RandomSeqMode Random\n");
    settings.close();

    {
        App app(os);
        app.start();
        app.controlWindow()->setupButton()->click();
        app.setupWindow()->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
        app.controlWindow()->runButton()->click();
        const long start = residentKb();
        std::printf("phrases=0 rss_kb=%ld\n", start);
        long peak = start;
        for (long done = 0; done < phrases;) {
            const long step = std::min(10000L, phrases - done);
            for (long i = 0; i < step; ++i) {
                os.clock.advance(5000);
                QCoreApplication::processEvents();
            }
            done += step;
            const long now = residentKb();
            peak = std::max(peak, now);
            std::printf("phrases=%ld rss_kb=%ld\n", done, now);
            std::fflush(stdout);
        }
        std::printf("growth_kb=%ld (from the start of the run to its end)\n", residentKb() - start);
        app.controlWindow()->runButton()->click();
    }
    return 0;
}
