#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "Mailer.h"
#include "WorkerPool.h"

namespace vellane::service {

// Mail goes out on threads of its own, so that a mail server that is slow or
// silent holds up nothing but mail. Each mail is tried a few times within
// its deadline; one that cannot go is reported to whoever waits for it, or
// logged for the operator when nobody does.
class MailQueue {
public:
    using Clock = std::chrono::steady_clock;
    // How long a request may wait for its mail, queue included.
    static constexpr std::chrono::seconds kPatience{35};
    static Clock::time_point deadlineFromNow() { return Clock::now() + kPatience; }

    explicit MailQueue(MailSettings settings);
    ~MailQueue();

    bool configured() const { return mailer_.configured(); }

    // On a mail thread: true once the server took the mail. deliver() leaves
    // account mail in the outbox when no server is set; send() needs one.
    bool deliver(const Mail& mail, Clock::time_point deadline, std::string& error) const;
    bool send(const Mail& mail, Clock::time_point deadline, std::string& error) const;

    // Runs a job on a mail thread; false, and nothing runs, when too many wait.
    bool run(std::function<void()> job);
    // Sends without anyone waiting for the outcome.
    void post(Mail mail);
    void drain();

private:
    bool attempt(const Mail& mail, Clock::time_point deadline, std::string& error, bool accountMail) const;

    Mailer mailer_;
    WorkerPool threads_{4};
};

}  // namespace vellane::service
