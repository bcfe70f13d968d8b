#pragma once

#include <QProxyStyle>

// The platform's style, except that the icon of a menu bar's overflow button
// is read only when it is drawn. Every menu bar makes that button, and so
// reads and decodes the icon's image (with all that the first image read
// costs) before the window can be shown; ours never overflow, as each window
// is at least as wide as its bar, so the icon is almost never drawn.
class DeferredIconStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Over the style named `key` (QStyle::name()).
    explicit DeferredIconStyle(const QString& key) : QProxyStyle(key) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
