#include "story/StoryMailer.h"

#include "platform/io/Http.h"

#include <memory>

namespace vellane::story {

void StoryMailer::send(const RelayMail& mail) {
    if (!options_.http || options_.relayBase.isEmpty()) {
        fallBack(mail);
        return;
    }
    io::HttpRequest request{.method = io::HttpMethod::Post,
                            .url = relayUrl(options_.relayBase, options_.relayCode, mail),
                            .body = relayBody(mail)};
    // The fallback fires once, whichever of the two ends comes.
    auto fired = std::make_shared<bool>(false);
    auto once = [open = options_.openLink, mail, fired] {
        if (*fired) return;
        *fired = true;
        if (open) open(mailLink(mail));
    };
    options_.http->send(std::move(request), {.finished =
                                                 [once](int status, const QByteArray&) {
                                                     if (status >= 400) once();
                                                 },
                                             .failed = [once](const io::HttpFailure&) { once(); }});
}

void StoryMailer::fallBack(const RelayMail& mail) const {
    if (options_.openLink) options_.openLink(mailLink(mail));
}

}  // namespace vellane::story
