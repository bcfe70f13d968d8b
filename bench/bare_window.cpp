// The smallest Qt Widgets programs with one window the size of our control
// window: the yardsticks for the start-up and memory figures. Both are linked
// with the Qt libraries the program links (Widgets, Network, PrintSupport), so
// both load them at start as it does.
//
//   bare_window          an empty window titled "Bare"
//   bare_window --menus  the same window with the control window's menu bar
//                        (its five menus and their items, made by the
//                        program's own menu code, in the program's style) and
//                        its three bold push buttons, titled "Bare menus":
//                        the floor for a window like ours, which pays for the
//                        style, the fonts, the menus and the text
#include "gui/common/deferrediconstyle.h"
#include "gui/shell/menubars.h"

#include <QApplication>
#include <QLocalServer>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <cstring>

namespace {

void addButton(QWidget* window, const char* caption, const QRect& geometry, bool enabled) {
    auto* b = new QPushButton(QString::fromLatin1(caption), window);
    b->setGeometry(geometry);
    b->setEnabled(enabled);
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt Network is loaded at start, as the program loads it for its
    // one-instance socket: a linker keeps a library only when something of it
    // is named.
    [[maybe_unused]] const QMetaObject* volatile network = &QLocalServer::staticMetaObject;
    const bool menus = argc > 1 && std::strcmp(argv[1], "--menus") == 0;
    QApplication application(argc, argv);
    QWidget window;
    window.resize(331, 64);
    if (menus) {
        // The style the program sets, before its first window.
        QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
        window.setWindowTitle(QStringLiteral("Bare menus"));
        // Where the control window has them, in the order it makes them, and
        // greyed out as it shows them at start-up.
        addButton(&window, "Start", QRect(20, 20, 80, 20), false);
        addButton(&window, "Setup", QRect(231, 20, 80, 20), true);
        addButton(&window, "Pause", QRect(125, 20, 80, 20), false);
        // The bar above them, the window growing by its height and to its width.
        const MenuBarActions actions(mainMenuBar());
        showMenuBar(&window, actions.createBar());
        window.show();
        return QApplication::exec();
    }
    window.setWindowTitle(QStringLiteral("Bare"));
    window.show();
    return QApplication::exec();
}
