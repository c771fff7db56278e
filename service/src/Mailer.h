#pragma once

#include <cstdint>
#include <string>

namespace vellane::service {

struct Mail {
    std::string to;
    std::string subject;
    std::string body;
    bool html = false;
    std::string replyTo;
};

struct MailSettings {
    std::string smtpHost;  // empty: nothing goes out
    std::uint16_t smtpPort = 25;
    std::string from;
    std::string outbox;  // account mail waits here for the operator when no server is set
    // A server that does not answer is given up on after these, in seconds.
    long connectTimeout = 5;
    long replyTimeout = 10;  // for each of its replies
    long mailTimeout = 20;   // for the whole mail
};

// Sends plain-text mail through SMTP. Headers never take a line break from
// outside: such a mail is refused.
class Mailer {
public:
    explicit Mailer(MailSettings settings) : settings_(std::move(settings)) {}

    bool configured() const { return !settings_.smtpHost.empty(); }
    // True once the server took it. `permanent` tells a refusal that trying
    // again cannot mend (a bad header, a 5xx answer) from one that may pass.
    bool send(const Mail& mail, std::string& error, bool* permanent = nullptr, long timeLeft = 0) const;
    // Account mail: sent when a server is set, else left in the outbox for the
    // operator; true when it is on its way.
    bool deliver(const Mail& mail, std::string& error, bool* permanent = nullptr, long timeLeft = 0) const;

    static bool headerSafe(const std::string& text);

private:
    bool writeToOutbox(const Mail& mail, std::string& error) const;

    MailSettings settings_;
};

}  // namespace vellane::service
