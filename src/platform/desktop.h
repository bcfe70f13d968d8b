#pragma once

class QUrl;

namespace platform {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens a web address in the default browser, or a mailto: address in the mail program.
    virtual void openUrl(const QUrl& url) = 0;
    virtual void beep() = 0;
};

} // namespace platform
