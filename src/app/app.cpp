#include "app.h"

#include "app/module1.h"
#include "app/windows.h"
#include "flash/window1.h"
#include "overlay/myoverlaywindowmbs.h"
#include "overlaylayout.h"
#include "phrases/maintenance.h"
#include "platform/services.h"
#include "settings/prefmodule.h"
#include "settings/window2.h"

#include <QApplication>
#include <QTimer>

namespace {
bool g_quitting = false;
}

bool App::isQuitting() {
    return g_quitting;
}

App::App() {
    g_quitting = false;
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
}

App::~App() {
    Event_Close();
    delete Module1.w;
    Module1.w = nullptr;
}

void App::Event_Open() {
    m_opened = true;
    loadPrefs();

    const QSize usable = platform::services().screen().usableSize();
    Module1.UserScreenWidth = usable.width();
    Module1.UserScreenHeight = usable.height();

    CreateWindow();

    Module1.R = QRandomGenerator::securelySeeded();

    // The setup window builds the flash timers and takes the settings into its
    // controls; it checks the phrase table, which creates the maintenance window.
    Window2* setup = SingleInstance<Window2>::get();
    moveOutOfSight(setup, setup->x());

    // The maintenance window loads the phrase table from its store file and
    // hands it to the flash cycle; it stays hidden unless the table is empty.
    Maintenance* maintenance = SingleInstance<Maintenance>::get();
    moveOutOfSight(maintenance, maintenance->x());
    maintenance->CopyToListBox();
    maintenance->hide();
    placeWindow(maintenance, 340, 47);
    if (maintenance->rowCount() == 0)
        maintenance->show();

    Module1.Scale = OverlayLayout::scaleForWidth(Module1.UserScreenWidth);

    Module1.w->Hide();

    SingleInstance<Window1>::get()->show();

    // Once the control window is up, get the band's font ready.
    QTimer::singleShot(0, Module1.w, &MyOverlayWindowMBS::prepareText);
}

void App::Event_Close() {
    // Settings that were never loaded are not written over the file.
    if (m_closed || !m_opened)
        return;
    m_closed = true;
    savePrefs();
}

void App::CreateWindow() {
    platform::Services& os = platform::services();
    Module1.w = new MyOverlayWindowMBS(os.screen().translucentWindows());
    // The band lies on the main screen, wherever that sits on the desktop.
    const QPoint origin = os.screen().mainUsableGeometry().topLeft();
    const QRect band =
        OverlayLayout::bandGeometry(QRect(origin, QSize(Module1.UserScreenWidth, Module1.UserScreenHeight)));
    if (Module1.w->Create(band.left(), band.top(), band.width(), band.height()) != 0)
        os.dialogs().message(nullptr, tr("Can't create overlay window!"));
}

bool App::quitApplication() {
    // The remaining windows are closed first, each running its own close
    // handling. One that refuses (its table could not be saved) stops the quit.
    // The setup window holds nothing to save and lives until the end.
    bool allClosed = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != Module1.w && w != SingleInstance<Window1>::existing() &&
            w != SingleInstance<Window2>::existing() && w->isWindow() && !w->close())
            allClosed = false;
    }
    if (allClosed) {
        g_quitting = true;
        QCoreApplication::quit();
    }
    return allClosed;
}
