/*
 * Runs the service against small SMTP servers on loopback and checks both what reaches the mail
 * server and what the HTTP caller is told. One server plays a whole mail dialogue and records it;
 * the other stalls or refuses. Each starts its own thread in its constructor, so its port is known
 * before the service is launched with that address. A test reads the recording only after joining
 * the thread, while the stalling server shares just an atomic count. The mail server is declared
 * before the service in each test, so it outlives the service object.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "ServiceHarness.h"

using namespace servicetest;

namespace {

// A mail server that takes one message and keeps what it was told.
class FakeSmtp {
public:
    FakeSmtp() {
        // The socket listens before the thread starts, so a client may connect as soon as the
        // constructor returns, even if accept() has not been reached yet.
        listener_ = boundOnLoopback(port_);
        ::listen(listener_, 1);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the listener down wakes an accept() that is still blocked, so the join ends even
    // when no client ever came. A connection already accepted is not touched: the join then waits
    // until that client quits or closes.
    ~FakeSmtp() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    // Blocks until the one connection has ended, by QUIT or by the client closing, so transcript_
    // is read with no writer left. The empty thread keeps thread_ joinable; without it a second
    // call, or the destructor, would throw on join().
    std::string transcript() {
        thread_.join();
        thread_ = std::thread([] {});
        return transcript_;
    }

private:
    void say(int fd, const std::string& line) { ::send(fd, line.data(), line.size(), MSG_NOSIGNAL); }
    // TCP may cut the stream anywhere, so bytes gather in buffer and only whole lines are taken
    // out. If a read ends in "QU", those two bytes wait there for the rest of the line.
    void serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        say(fd, "220 fake ESMTP\r\n");
        std::string buffer;
        bool inData = false;
        char chunk[4096];
        for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) {
            buffer.append(chunk, static_cast<size_t>(n));
            // The raw bytes are kept, commands and text together, so tests can check doubled dots
            // and line breaks exactly as they were sent.
            transcript_.append(chunk, static_cast<size_t>(n));
            for (size_t eol; (eol = buffer.find("\r\n")) != std::string::npos;) {
                const std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 2);
                // After the 354 reply, lines are mail text and get no answer until one is exactly
                // a single dot. A doubled dot does not match, and a text line starting with QUIT
                // is not taken for a command.
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        say(fd, "250 queued\r\n");
                    }
                } else if (line.starts_with("EHLO")) {
                    say(fd, "250 fake\r\n");
                } else if (line.starts_with("DATA")) {
                    inData = true;
                    say(fd, "354 go on\r\n");
                } else if (line.starts_with("QUIT")) {
                    say(fd, "221 bye\r\n");
                    ::close(fd);
                    return;
                } else {
                    say(fd, "250 ok\r\n");
                }
            }
        }
        ::close(fd);
    }
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::string transcript_;
};

// A mail server that takes every connection and then says nothing, or says
// no at once; it keeps count of the connections it holds.
class MuteSmtp {
public:
    explicit MuteSmtp(bool refusing = false) : refusing_(refusing) {
        listener_ = boundOnLoopback(port_);
        ::listen(listener_, 64);
        thread_ = std::thread([this] { serve(); });
    }
    ~MuteSmtp() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
        // Only after the join may this thread touch held_, which otherwise belongs to serve().
        for (const pollfd& p : held_) ::close(p.fd);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int open() const { return open_; }

private:
    void serve() {
        for (;;) {
            // The poll list is rebuilt each round from a copy of held_, listener first. Erasing
            // from held_ further down therefore cannot shift the indexes of the loop over polls.
            std::vector<pollfd> polls{{listener_, POLLIN, 0}};
            polls.insert(polls.end(), held_.begin(), held_.end());
            // A quiet round ends after 100 ms and simply starts again; shutting the listener down
            // is what ends the loop.
            if (::poll(polls.data(), polls.size(), 100) < 0) return;
            if (polls[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
            if (polls[0].revents & POLLIN) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0) return;
                // The refusal goes out in place of a greeting. Such a connection never enters
                // held_, so open() stays 0 for a refusing server.
                if (refusing_) {
                    ::send(fd, "554 no mail today\r\n", 19, MSG_NOSIGNAL);
                    ::close(fd);
                    continue;
                }
                held_.push_back({fd, POLLIN, 0});
            }
            // Whatever the client says is read and left unanswered; a client
            // that gives up is let go.
            for (size_t i = 1; i < polls.size(); ++i) {
                if (!(polls[i].revents & (POLLIN | POLLHUP))) continue;
                char chunk[4096];
                // Zero or an error means the client has gone; only then is the connection closed
                // and dropped from the count.
                if (::recv(polls[i].fd, chunk, sizeof chunk, 0) > 0) continue;
                ::close(polls[i].fd);
                std::erase_if(held_, [&](const pollfd& p) { return p.fd == polls[i].fd; });
            }
            open_ = static_cast<int>(held_.size());
        }
    }
    const bool refusing_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<pollfd> held_;
    // The test thread polls this while serve() runs, so it is atomic and stands in for the size of
    // held_, which has no lock.
    std::atomic<int> open_{0};
    std::thread thread_;
};

std::string invitation(const User& host) {
    // The size handed to the request head must be that of the body appended to it, so both come
    // from the same string.
    const std::string body = R"({"emailAddress":"friend@example.org"})";
    return requestHead("POST", host.path("invite"), host.token, body.size()) + body;
}

std::string recovery(const std::string& name) {
    return requestHead("POST", "/api/accounts/" + name + "/forgot", "", 0);
}

}  // namespace

TEST(Mail, RelayDeliversOneHtmlMailThroughTheServer) {
    FakeSmtp smtp;
    ServiceProcess service({"--relay-code", "sesame", "--smtp", "127.0.0.1:" + std::to_string(smtp.port()),
                            "--mail-from", "tales@example.org"});
    const Answer a =
        service.call({"POST",
                      "/api/FWSMailer?code=sesame&recipient=bard%40example.org&subject=Town%20names&text="
                      "&replyTo=me%40example.org",
                      "<HTML>Oakvale<br>\n.\nRivenmoor</HTML>"});
    EXPECT_EQ(a.status, 200) << a.body;
    // Waits for the SMTP connection to end, so the checks below see the complete dialogue.
    const std::string mail = smtp.transcript();
    EXPECT_NE(mail.find("RCPT TO:<bard@example.org>"), std::string::npos);
    EXPECT_NE(mail.find("MAIL FROM:<tales@example.org>"), std::string::npos);
    EXPECT_NE(mail.find("Subject: Town names\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Reply-To: me@example.org\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Content-Type: text/html"), std::string::npos);
    // A lone dot in the text is doubled once on the wire, so it arrives as sent.
    EXPECT_NE(mail.find("<br>\r\n..\r\nRivenmoor"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Rivenmoor</HTML>"), std::string::npos);
}

TEST(Mail, ALongListTravelsInLinesThatSmtpAllows) {
    FakeSmtp smtp;
    ServiceProcess service({"--relay-code", "sesame", "--smtp", "127.0.0.1:" + std::to_string(smtp.port()),
                            "--mail-from", "tales@example.org"});
    // The list has no line break at all: 100 items of 44 to 46 characters make about 4500 in one
    // run, far over the limit, so the service has to break it itself.
    std::string list = "<HTML>Here are the 100 adventure hooks you requested.<br><br>";
    for (int i = 1; i <= 100; ++i) list += std::to_string(i) + ". A hag waits for the wretched harvest.<BR>";
    list += "</HTML>";
    const Answer a = service.call(
        {"POST",
         "/api/FWSMailer?code=sesame&recipient=bard%40example.org&subject=Hooks&text=&replyTo=", list});
    // Fatal on purpose: without a delivered mail, transcript() could wait for a connection that
    // never comes.
    ASSERT_EQ(a.status, 200) << a.body;
    const std::string mail = smtp.transcript();
    size_t longest = 0;
    // Measures from one CRLF to the next without counting the CRLF itself, which is how SMTP's
    // limit of 998 is meant.
    for (size_t start = 0, end; (end = mail.find("\r\n", start)) != std::string::npos; start = end + 2)
        longest = std::max(longest, end - start);
    EXPECT_LE(longest, 998u);
    EXPECT_NE(mail.find("100. A hag waits for the wretched harvest.<BR>\r\n</HTML>"), std::string::npos);
}

TEST(Mail, AccountMailGoesThroughTheServerWithoutThePasscode) {
    FakeSmtp smtp;
    ServiceProcess service({"--smtp", "127.0.0.1:" + std::to_string(smtp.port())});
    signUp(service, "wren");
    const std::string welcome = smtp.transcript();
    EXPECT_NE(welcome.find("RCPT TO:<wren@example.org>"), std::string::npos);
    EXPECT_EQ(welcome.find("1234"), std::string::npos);  // the welcome never holds the passcode
    // With a mail server configured, nothing may be written to the outbox directory instead.
    EXPECT_FALSE(std::filesystem::exists(service.dataDir() + "/outbox"));
}

// A mail server that takes the connection and never answers holds up its
// own mail and nothing else: the account is made without waiting for its
// welcome, and sign-ins, new accounts and games are answered while
// invitations and recoveries wait. The invitation that could not go is not
// answered as sent.
TEST(Mail, ASilentMailServerHoldsUpOnlyItsMail) {
    MuteSmtp smtp;
    ServiceProcess service({"--smtp", smtp.address()});
    const User host = signUp(service, "host");
    // Polls for up to 5 seconds, since the welcome is sent apart from the sign-up's answer and may
    // connect later.
    for (int i = 0; i < 100 && smtp.open() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(smtp.open(), 1) << "the welcome is still to wait for the server";

    RawConnection invite(service.port());
    ASSERT_TRUE(invite.send(invitation(host)));
    std::vector<std::unique_ptr<RawConnection>> recoveries;
    for (int i = 0; i < 2; ++i) {
        recoveries.push_back(std::make_unique<RawConnection>(service.port()));
        ASSERT_TRUE(recoveries.back()->send(recovery("host")));
    }
    // Four connections are the welcome, the invitation and two recoveries. The checks below prove
    // something only once all of them are stuck at the server.
    for (int i = 0; i < 100 && smtp.open() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(smtp.open(), 4) << "every mail is at the server";

    EXPECT_EQ(service.send("POST", "/api/accounts/host", QJsonObject{{"password", "1234"}}).status, 200);
    signUp(service, "guest");
    EXPECT_EQ(service.get(host.path("games"), host.token).status, 200);
    // A zero timeout just looks, and 0 means no answer yet. Looking after the sign-in, sign-up and
    // games requests shows that those were answered while the mails were still held.
    EXPECT_EQ(invite.status(std::chrono::milliseconds(0)), 0);  // still waiting for its mail
    for (auto& r : recoveries) EXPECT_EQ(r->status(std::chrono::milliseconds(0)), 0);

    EXPECT_EQ(invite.status(std::chrono::seconds(60)), 410);
    for (auto& r : recoveries) EXPECT_EQ(r->status(std::chrono::seconds(60)), 410);
}

// A server that refuses: invitation and recovery are refused (410, which
// neither page takes for success and neither locks the application on), the
// story tools' relay answers 500 so that the application offers its mail link.
TEST(Mail, AMailThatCannotGoIsNotAnsweredAsSent) {
    MuteSmtp smtp(true);
    ServiceProcess service({"--smtp", smtp.address(), "--relay-code", "sesame"});
    // The welcome is refused too, yet the account has to be usable for the requests that follow.
    const User host = signUp(service, "host");
    EXPECT_EQ(service
                  .send("POST", host.path("invite"), QJsonObject{{"emailAddress", "friend@example.org"}},
                        host.token)
                  .status,
              410);
    EXPECT_EQ(service.call({"POST", "/api/accounts/host/forgot"}).status, 410);
    EXPECT_EQ(service
                  .call({"POST", "/api/FWSMailer?code=sesame&recipient=bard%40example.org&subject=S&text=",
                         "<HTML>x</HTML>"})
                  .status,
              500);
}
