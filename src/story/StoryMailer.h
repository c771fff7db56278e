#pragma once

#include "story/rules/StoryMail.h"

#include <QString>
#include <functional>

namespace vellane::io {
class HttpClient;
}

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
    };
    explicit StoryMailer(Options options) : options_(std::move(options)) {}

    void send(const RelayMail& mail);

private:
    void fallBack(const RelayMail& mail) const;

    Options options_;
};

}  // namespace vellane::story
