#pragma once

#include "story/rules/StoryMail.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vellane::io {
class HttpClient;
class HttpCall;
using HttpCallPtr = std::shared_ptr<HttpCall>;
}  // namespace vellane::io

namespace vellane::story {

// Hands a story mail to the relay in one POST and, when the relay cannot
// take it (the request fails, or the relay answers with an error status),
// opens the same mail as a mail link instead. Nothing waits for it: the
// request outlives the page that sent it.
class StoryMailer {
public:
    struct Options {
        io::HttpClient* http = nullptr;
        QString relayBase;
        QString relayCode;
        std::function<bool(const QString& link)> openLink;
        // Neither the relay took the mail nor could the mail link be opened:
        // the confirmation already shown was wrong, and the user must hear it.
        std::function<void()> undelivered;
    };
    explicit StoryMailer(Options options) : options_(std::move(options)) {}
    // Requests still under way end without a word: whoever would hear of them is gone.
    ~StoryMailer();
    StoryMailer(const StoryMailer&) = delete;
    StoryMailer& operator=(const StoryMailer&) = delete;

    void send(const RelayMail& mail);

private:
    void fallBack(const RelayMail& mail) const;

    Options options_;
    std::vector<io::HttpCallPtr> calls_;
};

}  // namespace vellane::story
