#include "addresses.h"
#include "app/app.h"
#include "app/module1.h"
#include "app/windows.h"
#include "flash/window1.h"
#include "overlay/drawcode.h"
#include "phrasefile.h"
#include "phrases/maintenance.h"
#include "platform/fake/fakeservices.h"
#include "settings/prefmodule.h"
#include "settings/window2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using Mode = platform::Timer::Mode;

class TestSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadPrefs_data();
    void loadPrefs();
    void roundTripThroughStartUpAndQuit();
    void settingsThatCannotBeSavedAreReported();
    void shutdownWritesTheSettingsOnce();
    void layoutAndTimers();
    void periodRule();
    void periodSliderCannotGoBelowTheSum();
    void loadedValuesAreBroughtIntoRange_data();
    void loadedValuesAreBroughtIntoRange();
    void labelsRoundToTheNearestSecond();
    void selectionMode_data();
    void selectionMode();
    void fontSizeKeywords_data();
    void fontSizeKeywords();
    void choosingAFontSizeMovesTheFocusAway();
    void bold_data();
    void bold();
    void textColour();
    void doneEnablesStart();
    void setupButtonPlacesTheWindow();
    void emptyTableAtStartUp();
    void orderPage();
    void overlayLookFollowsTheControls();

private:
    void writeSettings(const QByteArray& content);
    QByteArray readSettings() const;
    Window2* openSetup(const QByteArray& settings);
    QString settingsPath() const { return m_prefs + QStringLiteral("/glimmora3.txt"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::FakeServices> m_os;
    QString m_prefs;
};

void TestSetup::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_os = std::make_unique<platform::FakeServices>();
    m_prefs = m_dir->filePath(QStringLiteral("prefs"));
    m_os->fakeFolders.preferences = m_prefs;
    m_os->fakeFolders.documents = m_dir->path();
    Module1 = FlashState{};
    prefModule = SettingsRecord{};
    Window1::Phrases.clear();
    // A small phrase table, so that no message about an empty table shows.
    QCOMPARE(PhraseFile::write(m_prefs + QStringLiteral("/glimmora4.txt"), {{"a", "b"}}), QString());
}

void TestSetup::cleanup() {
    delete SingleInstance<Window1>::existing();
    delete SingleInstance<Window2>::existing();
    delete SingleInstance<Maintenance>::existing();
    m_os.reset();
    m_dir.reset();
}

void TestSetup::writeSettings(const QByteArray& content) {
    QDir().mkpath(m_prefs);
    QFile f(settingsPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray TestSetup::readSettings() const {
    QFile f(settingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

Window2* TestSetup::openSetup(const QByteArray& settings) {
    if (!settings.isNull())
        writeSettings(settings);
    ::loadPrefs();
    return SingleInstance<Window2>::get();
}

void TestSetup::loadPrefs_data() {
    QTest::addColumn<QByteArray>("file");  // null: no file
    QTest::addColumn<QString>("expected"); // top,left,a,b,p,mode,rgb,bold,size
    QTest::newRow("no file: defaults") << QByteArray() << "70,10,5000,2000,10000,Random,0|0|0,True,Normal";
    QTest::newRow("empty file: start-up values") << QByteArray("") << "0,0,0,0,0,,,,";
    QTest::newRow("first line empty") << QByteArray("\n#AOnscreenTime 3000\n") << "0,0,0,0,0,,,,";
    QTest::newRow("partial file keeps the rest at zero")
        << QByteArray("#AOnscreenTime 3000\n#MyFontBold False\n") << "0,0,3000,0,0,,,False,";
    QTest::newRow("two spaces before a value") << QByteArray("#MyFontSize  UpOne\n") << "0,0,0,0,0,,,, UpOne";
}

void TestSetup::loadPrefs() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    if (!file.isNull())
        writeSettings(file);
    ::loadPrefs();
    const QString got = QStringList{QString::number(prefModule.Window1Top),
                                    QString::number(prefModule.Window1Left),
                                    QString::number(Module1.AOnscreenTime),
                                    QString::number(Module1.BOnScreenTime),
                                    QString::number(Module1.PeriodBetweenFlashes),
                                    Module1.RandomSeqMode,
                                    QString(prefModule.RGBcolor).replace(u',', u'|'),
                                    prefModule.MyFontBold,
                                    prefModule.MyFontSize}
                            .join(u',');
    QCOMPARE(got, expected);
}

void TestSetup::roundTripThroughStartUpAndQuit() {
    writeSettings("'hand made\n#MyFontSize DownOne\n#Foo bar\n#Window1Position 200,300\n#AOnscreenTime 4000\n"
                  "#BOnScreenTime 3000\n#PeriodBetweenFlashes 15000\n#RandomSeqMode StepThrough\n"
                  "#RGBcolor 1,2,3\n#MyFontBold False\n");
    {
        App app;
        app.Event_Open();
        Window1* control = SingleInstance<Window1>::existing();
        QCOMPARE(control->geometry().topLeft(), QPoint(300, 200));
        Window2* setup = SingleInstance<Window2>::existing();
        QCOMPARE(setup->Slider1->value(), 4000);
        QVERIFY(setup->StepThrough->isChecked());
        QCOMPARE(setup->FontSize->currentText(), QStringLiteral("Down One"));
        setup->Slider3->setValue(5000);
        control->move(400, 500);
        app.Event_Close();
        app.Event_Close(); // runs once
    }
    const QPoint at = QPoint(prefModule.Window1Left, prefModule.Window1Top);
    QCOMPARE(readSettings(),
             QStringLiteral("#Window1Position %1,%2\n#AOnscreenTime 4000\n#BOnScreenTime 5000\n"
                            "#PeriodBetweenFlashes 15000\n#RandomSeqMode StepThrough\n"
                            "#RGBcolor 1,2,3\n#MyFontBold False\n#MyFontSize DownOne\n")
                 .arg(at.y())
                 .arg(at.x())
                 .toUtf8());
    QVERIFY(at.x() >= 400 && at.y() >= 500);
    QCOMPARE(QDir(m_prefs).entryList(QDir::Files).size(), 2); // no temporary file left behind
}

void TestSetup::settingsThatCannotBeSavedAreReported() {
    QDir().mkpath(settingsPath()); // a folder stands where the file should be
    ::loadPrefs();
    QCOMPARE(Module1.AOnscreenTime, 5000); // cannot be read: defaults
    savePrefs();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m_os->fakeDialogs.messages.first().contains(QDir::toNativeSeparators(settingsPath())));
}

void TestSetup::shutdownWritesTheSettingsOnce() {
    // Each attempt to write an unwritable settings file tells the user: one
    // message means one attempt, however the quit was signalled.
    auto app = std::make_unique<App>();
    app->Event_Open();
    QDir().mkpath(settingsPath());
    QTimer::singleShot(0, SingleInstance<Window1>::existing(), &QWidget::close);
    QApplication::exec(); // aboutToQuit runs the close handler
    app->Event_Close();
    app.reset(); // and so would the destructor
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m_os->fakeDialogs.messages.first().contains(QStringLiteral("glimmora3.txt")));
}

void TestSetup::layoutAndTimers() {
    Window2* w = openSetup(QByteArray());
    QCOMPARE(w->windowTitle(), QStringLiteral("Glimmora Setup"));
    QCOMPARE(w->size(), QSize(335, 465));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    struct Control {
        const char* name;
        QRect geometry;
        const char* text;
    };
    const Control controls[] = {
        {"StaticText2", {23, 20, 179, 20}, "Part A On-Screen Time"},
        {"ATime", {217, 20, 60, 20}, "5 sec"},
        {"Slider1", {24, 63, 291, 16}, nullptr},
        {"Kagi1", {19, 94, 130, 20}, "Support Tarnwell"},
        {"Time1", {203, 94, 80, 20}, "10 sec"},
        {"StaticText3", {17, 129, 296, 20}, "Period Between Part A Displays"},
        {"StaticText6", {275, 149, 50, 20}, "30 sec"},
        {"Slider2", {21, 171, 291, 16}, nullptr},
        {"StaticText15", {23, 217, 179, 20}, "Part B On-Screen Time"},
        {"BTime", {217, 217, 60, 20}, "2 sec"},
        {"Slider3", {23, 256, 291, 16}, nullptr},
        {"StaticText14", {224, 299, 88, 20}, "Font Size"},
        {"TextColor", {12, 319, 115, 20}, "Set Text Color"},
        {"MyText", {140, 319, 20, 20}, nullptr},
        {"MyBold", {171, 319, 50, 20}, "Bold"},
        {"FontSize", {226, 319, 88, 20}, nullptr},
        {"GroupBox1", {19, 351, 196, 94}, nullptr},
        {"Win2Close", {234, 399, 80, 20}, "Done"},
        {"ComboBox1", {389, 75, 80, 20}, nullptr},
    };
    for (const Control& c : controls) {
        QWidget* widget = w->findChild<QWidget*>(QLatin1String(c.name));
        QVERIFY2(widget, c.name);
        QCOMPARE(widget->geometry(), c.geometry);
        if (!c.text)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(widget))
            QCOMPARE(b->text(), QLatin1String(c.text));
        else if (auto* l = qobject_cast<QLabel*>(widget))
            QCOMPARE(l->text(), QLatin1String(c.text));
    }
    QCOMPARE(w->UseRandom->mapTo(w, QPoint(0, 0)), QPoint(32, 381));
    QCOMPARE(w->StepThrough->mapTo(w, QPoint(0, 0)), QPoint(30, 413));
    QCOMPARE(w->Slider1->minimum(), 1000);
    QCOMPARE(w->Slider1->maximum(), 10000);
    QCOMPARE(w->Slider2->minimum(), 5000);
    QCOMPARE(w->Slider2->maximum(), 30000);
    QCOMPARE(w->Slider2->pageStep(), 20);
    QVERIFY(w->Win2Close->isDefault());
    QVERIFY(!w->rect().intersects(w->ComboBox1->geometry()));
    // Timers off, their periods from the sliders.
    QCOMPARE(w->AFlashTime->period(), 5000);
    QCOMPARE(w->PartBTurnOff->period(), 2000);
    QCOMPARE(w->FlashTimer->period(), 10000);
    QCOMPARE(w->PartB->period(), 1000);
    for (platform::Timer* t : {w->FlashTimer, w->AFlashTime, w->PartB, w->PartBTurnOff})
        QCOMPARE(t->mode(), Mode::Off);
}

void TestSetup::periodRule() {
    Window2* w = openSetup("#AOnscreenTime 5000\n#BOnScreenTime 10000\n#PeriodBetweenFlashes 20000\n");
    QCOMPARE(w->Slider2->value(), 20000);
    w->Slider1->setValue(10000);
    QCOMPARE(w->Slider2->value(), 23000);
    QCOMPARE(w->Time1->text(), QStringLiteral("23 sec"));
    QCOMPARE(Module1.PeriodBetweenFlashes, 23000);
    QCOMPARE(w->FlashTimer->period(), 23000);
    w->Slider1->setValue(1000);
    QCOMPARE(w->Slider2->value(), 23000);
    QCOMPARE(w->ATime->text(), QStringLiteral("1 sec"));
    QCOMPARE(w->AFlashTime->period(), 1000);
}

void TestSetup::periodSliderCannotGoBelowTheSum() {
    Window2* w = openSetup(QByteArray()); // 5000, 2000, 10000
    w->Slider2->setValue(8000);
    QCOMPARE(w->Slider2->value(), 10000);
    QCOMPARE(Module1.PeriodBetweenFlashes, 10000);
    w->Slider2->setValue(12000);
    w->Slider2->setValue(10000); // exactly the sum is allowed
    QCOMPARE(w->Slider2->value(), 10000);
    // Dragging with the mouse snaps back the same way.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::mousePress(w->Slider2, Qt::LeftButton, {}, QPoint(4, 8));
    QCOMPARE(w->Slider2->value(), 10000);
    QTest::mouseRelease(w->Slider2, Qt::LeftButton, {}, QPoint(4, 8));
}

void TestSetup::loadedValuesAreBroughtIntoRange_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("b");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("Part A of 0")
        << QByteArray("#AOnscreenTime 0\n#BOnScreenTime 2000\n#PeriodBetweenFlashes 10000\n") << 1000 << 10000
        << 2000 << QStringList{"1 sec", "10 sec", "2 sec"};
    QTest::newRow("empty file") << QByteArray("") << 1000 << 5000 << 1000
                                << QStringList{"1 sec", "5 sec", "1 sec"};
    QTest::newRow("period equal to its starting value")
        << QByteArray("#AOnscreenTime 5000\n#BOnScreenTime 5000\n#PeriodBetweenFlashes 20000\n") << 5000
        << 20000 << 5000 << QStringList{"5 sec", "20 sec", "5 sec"};
    QTest::newRow("saved period above a sum that pushes it")
        << QByteArray("#AOnscreenTime 10000\n#BOnScreenTime 10000\n#PeriodBetweenFlashes 25000\n") << 10000
        << 25000 << 10000 << QStringList{"10 sec", "25 sec", "10 sec"};
    QTest::newRow("too high")
        << QByteArray("#AOnscreenTime 99999\n#BOnScreenTime 99999\n#PeriodBetweenFlashes 99999\n") << 10000
        << 30000 << 10000 << QStringList{"10 sec", "30 sec", "10 sec"};
}

void TestSetup::loadedValuesAreBroughtIntoRange() {
    QFETCH(QByteArray, file);
    QFETCH(int, a);
    QFETCH(int, p);
    QFETCH(int, b);
    QFETCH(QStringList, labels);
    Window2* w = openSetup(file);
    QCOMPARE((QList<int>{Module1.AOnscreenTime, Module1.PeriodBetweenFlashes, Module1.BOnScreenTime}),
             (QList<int>{a, p, b}));
    QCOMPARE((QStringList{w->ATime->text(), w->Time1->text(), w->BTime->text()}), labels);
    QCOMPARE((QList<int>{w->AFlashTime->period(), w->FlashTimer->period(), w->PartBTurnOff->period()}),
             (QList<int>{a, p, b}));
}

void TestSetup::labelsRoundToTheNearestSecond() {
    QCOMPARE(secondsLabel(7000), QStringLiteral("7 sec"));
    QCOMPARE(secondsLabel(5499), QStringLiteral("5 sec"));
    QCOMPARE(secondsLabel(5500), QStringLiteral("6 sec"));
    QCOMPARE(secondsLabel(1000), QStringLiteral("1 sec"));
}

void TestSetup::selectionMode_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("random");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Random") << QByteArray("Random") << true << "Random";
    QTest::newRow("random, lower case, kept") << QByteArray("random") << true << "random";
    QTest::newRow("stepthrough") << QByteArray("stepthrough") << false << "StepThrough";
    QTest::newRow("empty") << QByteArray("") << false << "StepThrough";
    QTest::newRow("unknown") << QByteArray("Shuffle") << false << "StepThrough";
}

void TestSetup::selectionMode() {
    QFETCH(QByteArray, mode);
    QFETCH(bool, random);
    QFETCH(QString, stored);
    Window2* w = openSetup("#RandomSeqMode " + mode + "\n");
    QCOMPARE(w->UseRandom->isChecked(), random);
    QCOMPARE(w->StepThrough->isChecked(), !random);
    QCOMPARE(Module1.RandomSeqMode, stored);
    w->StepThrough->click();
    QCOMPARE(Module1.RandomSeqMode, QStringLiteral("StepThrough"));
    w->UseRandom->click();
    QCOMPARE(Module1.RandomSeqMode, QStringLiteral("Random"));
}

void TestSetup::fontSizeKeywords_data() {
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("textScale");
    QTest::newRow("upone") << QByteArray("upone") << "Up One"
                           << "UpOne"
                           << "Up One";
    QTest::newRow("DOWNONE") << QByteArray("DOWNONE") << "Down One"
                             << "DownOne"
                             << "Down One";
    QTest::newRow("Normal") << QByteArray("Normal") << "Normal"
                            << "Normal"
                            << "Normal";
    QTest::newRow("leading space: unknown") << QByteArray(" UpOne") << "Normal"
                                            << " UpOne"
                                            << "";
}

void TestSetup::fontSizeKeywords() {
    QFETCH(QByteArray, keyword);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, textScale);
    Window2* w = openSetup("#MyFontSize " + keyword + "\n");
    QCOMPARE(w->FontSize->currentText(), shown);
    QCOMPARE(prefModule.MyFontSize, stored);
    QCOMPARE(Module1.TextScale, textScale);
}

void TestSetup::choosingAFontSizeMovesTheFocusAway() {
    Window2* w = openSetup(QByteArray());
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->FontSize->setFocus();
    w->FontSize->setCurrentIndex(1);
    QCOMPARE(prefModule.MyFontSize, QStringLiteral("UpOne"));
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->ComboBox1));
    w->FontSize->setCurrentIndex(2);
    QCOMPARE(prefModule.MyFontSize, QStringLiteral("DownOne"));
    // A typed text that is no item leaves the keyword alone.
    w->FontSize->setEditText(QStringLiteral("Huge"));
    QCOMPARE(prefModule.MyFontSize, QStringLiteral("DownOne"));
}

void TestSetup::bold_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("True") << QByteArray("True") << true << "True";
    QTest::newRow("TRUE kept") << QByteArray("TRUE") << true << "TRUE";
    QTest::newRow("False") << QByteArray("False") << false << "False";
    QTest::newRow("yes becomes False") << QByteArray("yes") << false << "False";
}

void TestSetup::bold() {
    QFETCH(QByteArray, value);
    QFETCH(bool, ticked);
    QFETCH(QString, stored);
    Window2* w = openSetup("#MyFontBold " + value + "\n");
    QCOMPARE(w->MyBold->isChecked(), ticked);
    QCOMPARE(prefModule.MyFontBold, stored);
    w->MyBold->click();
    QCOMPARE(prefModule.MyFontBold, ticked ? QStringLiteral("False") : QStringLiteral("True"));
}

void TestSetup::textColour() {
    Window2* w = openSetup("#RGBcolor 0,128,255\n");
    QCOMPARE(Module1.myColor, QColor(0, 128, 255));
    QCOMPARE(w->sampleColor(), QColor(0, 128, 255));
    m_os->fakeDialogs.colorAnswers = {QColor(255, 0, 0)};
    w->TextColor->click();
    QCOMPARE(m_os->fakeDialogs.log.last(), QStringLiteral("color: Select a Color"));
    QCOMPARE(prefModule.RGBcolor, QStringLiteral("255,0,0"));
    QCOMPARE(w->sampleColor(), QColor(255, 0, 0));
    w->TextColor->click(); // cancelled
    QCOMPARE(Module1.myColor, QColor(255, 0, 0));
    QCOMPARE(prefModule.RGBcolor, QStringLiteral("255,0,0"));
    delete w;
    // Components out of range are clamped.
    QCOMPARE(openSetup("#RGBcolor 300,-5,x\n") ? Module1.myColor : QColor(), QColor(255, 0, 0));
}

void TestSetup::doneEnablesStart() {
    App app;
    app.Event_Open();
    Window1* control = SingleInstance<Window1>::existing();
    Window2* setup = SingleInstance<Window2>::existing();
    QVERIFY(!setup->isVisible());
    QVERIFY(!control->MyRun->isEnabled());
    control->Setup->click();
    QVERIFY(setup->isVisible());
    QTest::keyClick(setup, Qt::Key_Return); // "Done" is the default button
    QVERIFY(control->MyRun->isEnabled());
    QCOMPARE(control->defaultButton(), control->MyRun);
    QVERIFY(!control->Setup->isDefault());
    QVERIFY(control->isVisible());
    QVERIFY(!setup->isVisible());
    QCOMPARE(setup->geometry().top(), -1000);
    QCOMPARE(readSettings(), QByteArray("<missing>")); // nothing written here
}

void TestSetup::setupButtonPlacesTheWindow() {
    App app;
    app.Event_Open();
    Window1* control = SingleInstance<Window1>::existing();
    Window2* setup = SingleInstance<Window2>::existing();
    setup->FlashTimer->setMode(Mode::Multiple);
    control->Setup->click();
    QCOMPARE(setup->FlashTimer->mode(), Mode::Off);
    QCOMPARE(setup->geometry().topLeft(), control->geometry().topLeft() + QPoint(20, 20));
    QVERIFY(setup->isVisible());
    // Closing it from the window manager works as "Done": it stays alive.
    setup->close();
    QCOMPARE(SingleInstance<Window2>::existing(), setup);
    QVERIFY(!setup->isVisible());
    // A quit with the setup window showing is not held up by it.
    control->Setup->click();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, control, &QWidget::close);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // a guard
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
}

void TestSetup::emptyTableAtStartUp() {
    QCOMPARE(PhraseFile::write(m_prefs + QStringLiteral("/glimmora4.txt"), {}), QString());
    App app;
    app.Event_Open();
    QCOMPARE(
        m_os->fakeDialogs.messages,
        QStringList{"There are no phrases loaded.  I will open the Phrase Maintenance window so that you can "
                    "add phrases."});
    Maintenance* m = SingleInstance<Maintenance>::existing();
    QVERIFY(m->isVisible());
    QCOMPARE(m->geometry().topLeft(), QPoint(340, 47));
    QCOMPARE(SingleInstance<Window2>::existing()->FlashTimer->mode(), Mode::Off);
    QVERIFY(SingleInstance<Window1>::existing()->isVisible());
}

void TestSetup::orderPage() {
    Window2* w = openSetup(QByteArray());
    w->Kagi1->click();
    QCOMPARE(m_os->fakeDesktop.openedUrls, QList<QUrl>{QUrl(QStringLiteral(GLIMMORA_ORDER_URL))});
}

void TestSetup::overlayLookFollowsTheControls() {
    Window2* w = openSetup("#MyFontBold True\n#MyFontSize Normal\n");
    QCOMPARE(DrawCode::currentLook().fontSizeBox, QStringLiteral("Normal"));
    QVERIFY(DrawCode::currentLook().bold);
    w->FontSize->setCurrentIndex(1);
    w->MyBold->setChecked(false);
    QCOMPARE(DrawCode::currentLook().fontSizeBox, QStringLiteral("Up One"));
    QVERIFY(!DrawCode::currentLook().bold);
    // The settings values do not decide: the box does.
    prefModule.MyFontSize = QStringLiteral("DownOne");
    QCOMPARE(DrawCode::currentLook().fontSizeBox, QStringLiteral("Up One"));
}

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
