#pragma once

#include "gui/common/textlook.h"

#include <QImage>
#include <QWidget>

// The band across the middle of the main screen on which phrases are
// flashed: no frame, above every other window, never takes the focus, lets
// clicks through to the windows below and is transparent wherever no text
// is drawn. It knows only the text it is given and the look it was told.
class OverlayBand final : public QWidget {
    Q_OBJECT
public:
    // translucent: whether the screen shows a window's transparent pixels as
    // such. When it does not (X11 without a compositor) the band shapes itself
    // to the drawn glyphs instead. usableScreen: the main screen's usable
    // size, which sets the text size and the baseline.
    OverlayBand(bool translucent, QSize usableScreen);

    // Places the band and creates its native window; false when that failed.
    bool create(const QRect& geometry);

    void setLook(const TextLook& look) { m_look = look; }
    const TextLook& look() const { return m_look; }

    // Shows the band with the text on it, clearing whatever it showed before.
    void showText(const QString& text);
    // Hides the band; nothing of the last text shows when it is next shown.
    void hideText();
    const QString& text() const { return m_text; }

    // Shows a short mark beside the text on the band (a grade's check mark or
    // cross), which stays where it is; or, when the band shows nothing, the
    // mark before `subject` (the phrase the mark is about). Until clearMark(),
    // the next text or the band is hidden.
    void showMark(const QString& mark, const QString& subject);
    void clearMark();
    const QString& mark() const { return m_mark; }

    // Loads the font that the next phrase will be drawn in, so that drawing it
    // costs no time then.
    void prepareText();

    // From now on a close is no longer refused: the program is quitting.
    void allowClosing() { m_closable = true; }

    // The band's content as last drawn (for tests).
    const QImage& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    // Makes the part drawn on transparent again.
    void clearDrawn();
    // Whether the frame covers the band at its present size.
    bool frameFits() const;
    void shapeToFrame();

    QImage m_frame;
    QRect m_drawn; // the part of m_frame drawn on
    QString m_text;
    QString m_mark;
    QString m_markSubject;
    bool m_markAlone = false; // the mark, with its subject, on a band that showed nothing
    TextLook m_look;
    QSize m_screen;
    bool m_translucent;
    bool m_closable = false;
};
