#pragma once

#include <QImage>
#include <QWidget>

// The band across the middle of the screen on which phrases are flashed: no
// frame, above every other window, never takes the focus, lets clicks through
// to the windows below and is transparent wherever no text is drawn.
class MyOverlayWindowMBS final : public QWidget {
    Q_OBJECT
public:
    // translucent: whether the screen shows a window's transparent pixels as
    // such. When it does not (X11 without a compositor) the band shapes itself
    // to the drawn glyphs instead.
    explicit MyOverlayWindowMBS(bool translucent);

    // Places the band and creates its native window; 0 on success.
    int Create(int left, int top, int width, int height);

    // Clears the whole band and draws the flash state's text on it.
    void drawwindow();

    void Show();
    void Hide();

    // Loads the font that the next phrase will be drawn in, so that drawing it
    // costs no time then.
    void prepareText();

    // The band's content as last drawn (for tests).
    const QImage& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Event_WindowBoundsChanged();
    void shapeToFrame();

    QImage m_frame;
    bool m_translucent;
};
