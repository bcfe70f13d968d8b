// The smallest Qt Widgets programs with one window, the same size as our
// control window: the yardsticks for the start-up and memory figures.
//
//   bare_window            an empty window titled "Bare"
//   bare_window --buttons  the same window with the control window's three
//                          bold push buttons (Start, Pause, Setup), titled
//                          "Bare buttons": the floor for a window like ours,
//                          which pays for the style, the fonts and the text
#include <QApplication>
#include <QPushButton>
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
    const bool buttons = argc > 1 && std::strcmp(argv[1], "--buttons") == 0;
    QApplication application(argc, argv);
    QWidget window;
    window.resize(331, 64);
    if (buttons) {
        window.setWindowTitle(QStringLiteral("Bare buttons"));
        // Where the control window has them, in the order it makes them, and
        // greyed out as it shows them at start-up.
        addButton(&window, "Start", QRect(20, 20, 80, 20), false);
        addButton(&window, "Setup", QRect(231, 20, 80, 20), true);
        addButton(&window, "Pause", QRect(125, 20, 80, 20), false);
    } else {
        window.setWindowTitle(QStringLiteral("Bare"));
    }
    window.show();
    return QApplication::exec();
}
