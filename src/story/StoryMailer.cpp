/*
 * Sends a mail by relay, with a mail link as the second way out. send starts the request and keeps
 * its call in calls_; the callbacks lead to fallBack, which reports the mail undelivered only when
 * no link could be opened.
 */
#include "story/StoryMailer.h"

#include "platform/io/Http.h"

#include <memory>

namespace vellane::story {

StoryMailer::~StoryMailer() {
    for (const auto& call : calls_)
        if (call->active()) call->abort();
}

void StoryMailer::send(const RelayMail& mail) {
    // Without a client or a relay address there is nothing to post to, so the mail link is tried
    // at once.
    if (!options_.http || options_.relayBase.isEmpty()) {
        fallBack(mail);
        return;
    }
    io::HttpRequest request{.method = io::HttpMethod::Post,
                            .url = relayUrl(options_.relayBase, options_.relayCode, mail),
                            .body = relayBody(mail)};
    // The fallback fires once, whichever of the two ends comes.
    auto fired = std::make_shared<bool>(false);
    auto once = [this, mail, fired] {
        if (*fired) return;
        *fired = true;
        fallBack(mail);
    };
    // Ended calls leave the list here, at the next send, so it does not grow with each mail.
    std::erase_if(calls_, [](const io::HttpCallPtr& call) { return !call->active(); });
    calls_.push_back(
        options_.http->send(std::move(request), {.finished =
                                                     [once](int status, const QByteArray&) {
                                                         if (status >= 400) once();
                                                     },
                                                 .failed = [once](const io::HttpFailure&) { once(); }}));
}

void StoryMailer::fallBack(const RelayMail& mail) const {
    const bool opened = options_.openLink && options_.openLink(mailLink(mail));
    if (!opened && options_.undelivered) options_.undelivered();
}

}  // namespace vellane::story
