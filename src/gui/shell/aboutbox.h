#pragma once

#include <QWidget>

namespace platform {
class Desktop;
}

// "About...": the product's name, the running version and the credits, with
// buttons to write to the author and to visit the web site. It stays open
// after either.
class AboutBox final : public QWidget {
    Q_OBJECT
public:
    // The content area, in pixels.
    static constexpr int kWidth = 264;
    static constexpr int kHeight = 258;

    // The buttons open their addresses through `desktop`.
    explicit AboutBox(platform::Desktop& desktop);

protected:
    // Escape closes the box, as it does a dialog.
    void keyPressEvent(QKeyEvent* event) override;
};
