/*
 * Sends mail from a pool of threads and tries again when a failure may pass. deliver and send are
 * both attempt with a different Mailer call, and they block their thread through tries and pauses,
 * so they belong in a job given to run. post does this for callers who do not wait: it sets the
 * deadline, queues the job and logs a failure.
 */
#include "MailQueue.h"

#include <iostream>
#include <thread>

namespace vellane::service {

namespace {

constexpr size_t kMostWaiting = 100;
constexpr int kTries = 3;
constexpr std::chrono::seconds kPauses[] = {std::chrono::seconds(1), std::chrono::seconds(3)};

}  // namespace

MailQueue::MailQueue(MailSettings settings) : mailer_(std::move(settings)) {}

// Queued jobs hold this and use mailer_, so the pool is drained while both exist.
MailQueue::~MailQueue() {
    drain();
}

bool MailQueue::attempt(const Mail& mail, Clock::time_point deadline, std::string& error,
                        bool accountMail) const {
    for (int i = 0; i < kTries; ++i) {
        // Whole seconds, rounded down, which also limit this try; with less than one left, none
        // starts.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()).count();
        if (left < 1) break;
        bool permanent = false;
        const bool sent = accountMail ? mailer_.deliver(mail, error, &permanent, static_cast<long>(left))
                                      : mailer_.send(mail, error, &permanent, static_cast<long>(left));
        if (sent) return true;
        if (permanent || i + 1 == kTries) return false;
        const auto pause = kPauses[std::min(i, 1)];
        // After the second try the pause is 3 s, so with 2 s left it gives up at once.
        if (Clock::now() + pause >= deadline) return false;
        std::this_thread::sleep_for(pause);
    }
    if (error.empty()) error = "no time was left to send the mail";
    return false;
}

bool MailQueue::deliver(const Mail& mail, Clock::time_point deadline, std::string& error) const {
    return attempt(mail, deadline, error, true);
}

bool MailQueue::send(const Mail& mail, Clock::time_point deadline, std::string& error) const {
    return attempt(mail, deadline, error, false);
}

bool MailQueue::run(std::function<void()> job) {
    if (threads_.waiting() >= kMostWaiting) return false;
    threads_.post(std::move(job));
    return true;
}

void MailQueue::post(Mail mail) {
    // Taken before queueing, so a mail that waits 20 s has 15 s left for its tries.
    const auto deadline = deadlineFromNow();
    const bool queued = run([this, mail = std::move(mail), deadline] {
        std::string error;
        if (!deliver(mail, deadline, error)) std::cerr << "a mail could not be sent: " << error << '\n';
    });
    if (!queued) std::cerr << "a mail was not sent: too much mail is waiting\n";
}

void MailQueue::drain() {
    threads_.drain();
}

}  // namespace vellane::service
