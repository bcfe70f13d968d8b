/*
 * Builds a small settings window of check boxes and a Close button, and turns each toggle into a
 * signal. The two options held in DesktopOptions pass through optionToggled(), which updates the
 * window's copy and emits the whole struct; starting with the session is no part of that struct
 * and goes out by a signal of its own. showOptions() works the other way, from the program to the
 * boxes, with signals blocked so that showing a state is not reported as a change.
 */
#include "gui/desktop/desktopwindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QCheckBox* makeBox(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Plain text keeps a translation that holds markup characters from being read as rich text.
QLabel* makeNote(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

DesktopWindow::DesktopWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("desktopWindow"));
    setWindowTitle(tr("Desktop"));

    m_quiet = makeBox(this, "quietBox", tr("Keep quiet while a window is full screen"));
    m_quiet->setToolTip(tr("No phrase is flashed while the active window fills the screen "
                           "(a film, a presentation, a game)."));
    m_tray = makeBox(this, "trayBox", tr("Show an icon in the system tray"));
    // Under the tray option, in line with its text.
    m_noTray = makeNote(this, "noTrayNote", tr("This desktop has no system tray."));
    m_noTray->hide();
    m_autostart = makeBox(this, "autostartBox", tr("Start Glimmora when I log in"));
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAutoDefault(false);
    m_defaults = DefaultButtons({m_close});
    m_defaults.set(m_close);

    // A check box's text starts after its indicator and the gap beside it. Both are asked of the
    // style in use: an indicator of 16 and a gap of 6 would indent the note by 22 pixels.
    const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_tray) +
                       style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_tray);
    auto* noTrayRow = new QHBoxLayout;
    noTrayRow->setContentsMargins(indent, 0, 0, 0);
    noTrayRow->addWidget(m_noTray);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_quiet);
    layout->addWidget(m_tray);
    layout->addLayout(noTrayRow);
    layout->addWidget(m_autostart);
    layout->addSpacing(layout->spacing());
    layout->addLayout(buttons);
    // As large as what it shows, growing by the note when it comes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_quiet, &QCheckBox::toggled, this,
            [this](bool on) { optionToggled(&DesktopOptions::quietInFullScreen, on); });
    connect(m_tray, &QCheckBox::toggled, this, [this](bool on) { optionToggled(&DesktopOptions::trayIcon, on); });
    // Passed straight on and not kept in m_options, so options() does not tell it.
    connect(m_autostart, &QCheckBox::toggled, this, &DesktopWindow::startWithSessionChanged);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

// The copy is replaced as a whole, so a later toggle of one box sends the other option as it was
// given here. Without the blockers, setChecked() would emit toggled and the shown state would come
// back as a user's change.
void DesktopWindow::showOptions(const DesktopOptions& options, bool startsWithSession) {
    m_options = options;
    const QSignalBlocker blockQuiet(m_quiet);
    const QSignalBlocker blockTray(m_tray);
    const QSignalBlocker blockAutostart(m_autostart);
    m_quiet->setChecked(options.quietInFullScreen);
    m_tray->setChecked(options.trayIcon);
    m_autostart->setChecked(startsWithSession);
}

void DesktopWindow::showTrayAvailable(bool available) {
    // The option can still be set: it holds for a desktop that has a tray.
    m_noTray->setVisible(!available);
}

// The member pointer lets one function serve both options. The field is stored before the signal
// goes out, so a receiver that calls options() already sees the new value.
void DesktopWindow::optionToggled(bool DesktopOptions::*field, bool on) {
    m_options.*field = on;
    emit optionsChanged(m_options);
}

void DesktopWindow::keyPressEvent(QKeyEvent* event) {
    if (!m_defaults.pressOrClose(this, event))
        QWidget::keyPressEvent(event);
}
