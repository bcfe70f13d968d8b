#pragma once

#include <QObject>

namespace platform {

// The system asking the program to end: SIGTERM, SIGINT or SIGHUP on Unix
// (a shutdown, `kill`, Ctrl+C in a terminal, the terminal closing). The
// request arrives on the event loop like any other event, so the program can
// quit the usual way: saving what it holds.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested();
};

} // namespace platform
