#pragma once

#include <QString>

#include <functional>

// A request for the update manifest, as the update window sees it: it ends
// with exactly one of the two answers, unless it is cancelled first: then with
// none. The program's request is UpdateCheck; tests give the window others.
class ManifestRequest {
public:
    // Failures beyond Qt's network error numbers: a reply longer than the cap,
    // and a reply that holds no manifest.
    static constexpr int kReplyTooLarge = 1001;
    static constexpr int kNoManifest = 1002;

    struct Answers {
        std::function<void(const QString& body)> received; // whatever the HTTP status; may be empty
        std::function<void(int code)> failed;
    };

    virtual ~ManifestRequest() = default;

    // Sends the GET; one of `answers` is called later.
    virtual void send(Answers answers) = 0;
    // Ends the request; no answer follows.
    virtual void cancel() = 0;
};
