// How closely a run keeps its schedule with the real timers: every show and
// hide of the band is stamped and compared with when it was due.
//
// flash_timing PHRASES  (A 1000 ms, B 1000 ms, period 5000 ms)
// With FLASH_TIMING_SPEECH set in the environment, both parts are spoken too.
// Prints one line per figure and "result=pass|fail".
#include "app/app.h"
#include "gui/control/controlwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/setup/setupwindow.h"
#include "core/phrasefile.h"
#include "platform/qtservices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kA = 1000;
constexpr int kB = 1000;
constexpr int kPeriod = 5000;

struct Stamp {
    double ms; // since Start was pressed
    bool shown;
};

class Stamper : public QObject {
public:
    QElapsedTimer clock;
    std::vector<Stamp> stamps;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
            stamps.push_back({clock.nsecsElapsed() / 1e6, e->type() == QEvent::Show});
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const int phrases = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    PhraseList table;
    for (int i = 0; i < phrases; ++i)
        table.append({QStringLiteral("Prompt %1").arg(i), QStringLiteral("Answer %1").arg(i)});
    PhraseFile::write(QDir(config.path()).filePath(QStringLiteral("glimmora4.txt")), table);
    QFile settings(QDir(config.path()).filePath(QStringLiteral("glimmora3.txt")));
    settings.open(QIODevice::WriteOnly);
    settings.write(QStringLiteral("#AOnscreenTime %1\n#BOnScreenTime %2\n#PeriodBetweenFlashes %3\n"
                                  "#RandomSeqMode StepThrough\n")
                       .arg(kA)
                       .arg(kB)
                       .arg(kPeriod)
                       .toUtf8());
    settings.close();
    // With FLASH_TIMING_SPEECH set, both parts of each phrase are spoken as well.
    if (qEnvironmentVariableIsSet("FLASH_TIMING_SPEECH")) {
        QFile options(QDir(config.path()).filePath(QStringLiteral("glimmora.ini")));
        options.open(QIODevice::WriteOnly);
        options.write("[Speech]\nspeak=both\npartBLanguage=de_DE\n");
    }

    platform::QtServices os;
    App app(os);
    app.start();
    emit app.setupWindow()->done();
    Stamper stamper;
    app.band()->installEventFilter(&stamper);

    ControlWindow* control = app.controlWindow();
    const int expected = 4 * phrases;
    QTimer::singleShot(500, control, [&] {
        stamper.clock.start();
        control->runButton()->click();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &application, [&] {
        if (int(stamper.stamps.size()) >= expected)
            QCoreApplication::quit();
    });
    watch.start(200);
    QApplication::exec();

    // Due times: Part A at 100 + k P, hidden A later, Part B 1000 ms after that, hidden B later.
    std::vector<double> deviations;
    std::vector<double> aShows; // deviation of each Part A
    for (int i = 0; i < expected && i < int(stamper.stamps.size()); ++i) {
        const int k = i / 4;
        const double offsets[] = {0, kA, kA + 1000.0, kA + 1000.0 + kB};
        const double due = 100.0 + double(k) * kPeriod + offsets[i % 4];
        const double dev = stamper.stamps[size_t(i)].ms - due;
        if (qEnvironmentVariableIsSet("FLASH_TIMING_VERBOSE"))
            std::printf("%d %s due %.0f at %.2f (%+.2f)\n", k, i % 2 ? "hide" : "show", due,
                        stamper.stamps[size_t(i)].ms, dev);
        deviations.push_back(std::fabs(dev));
        if (i % 4 == 0)
            aShows.push_back(dev);
    }
    std::vector<double> sorted = deviations;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted.empty() ? 0 : sorted[size_t(std::ceil(0.99 * double(sorted.size()))) - 1];
    const double worst = sorted.empty() ? 0 : sorted.back();
    // Drift: the least-squares slope of the Part A deviations over the run,
    // times the run's length.
    double drift = 0;
    if (aShows.size() > 2) {
        const double n = double(aShows.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t k = 0; k < aShows.size(); ++k) {
            sx += double(k);
            sy += aShows[k];
            sxx += double(k) * double(k);
            sxy += double(k) * aShows[k];
        }
        drift = (n * sxy - sx * sy) / (n * sxx - sx * sx) * (n - 1);
    }
    const bool pass =
        int(deviations.size()) == expected && p99 <= 5.0 && worst <= 20.0 && std::fabs(drift) <= 5.0;
    std::printf("phrases=%d events=%zu\n", phrases, deviations.size());
    std::printf("p99_ms=%.2f\nworst_ms=%.2f\ndrift_ms=%.2f (over the whole run, from the trend of the Part A "
                "times)\n",
                p99, worst, drift);
    std::printf("result=%s\n", pass ? "pass" : "fail");
    return pass ? 0 : 1;
}
