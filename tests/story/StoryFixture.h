/*
 * Carries a mail from the story tools to a place where a test can read it. StoryTools posts to the
 * RelayService, which passes the mail to the SmtpListener whose port it was started with, and the
 * listener keeps the DATA text. A link that the tools open lands in `opened` instead of a mail
 * program. The listener has to exist before the service, because its port is one of the service's
 * start options.
 */
#pragma once

// The shell with the story tools on it, driven through the stage on a
// virtual clock; the mail goes to the real service.

#include "shell/ShellFixture.h"

#include "platform/io/Http.h"
#include "story/StoryTools.h"
#include "support/RealService.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace storytest {

using namespace vellane;

// A mail server that takes every mail and keeps its DATA.
class SmtpListener {
public:
    SmtpListener() {
        // Port 0 lets the system choose a free port, so that test runs side by side don't collide;
        // port() tells which one it was.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (auto* socket = server_.nextPendingConnection()) serve(socket);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    const QStringList& mails() const { return mails_; }

private:
    // The buffer and the DATA flag belong to one connection. The handler's shared pointers keep
    // them alive until the socket is gone.
    void serve(QTcpSocket* socket) {
        socket->write("220 test ready\r\n");
        auto buffer = std::make_shared<QByteArray>();
        auto inData = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, inData] {
            buffer->append(socket->readAll());
            // TCP may deliver half a line or several at once, so the loop handles whatever is
            // complete and leaves the rest for the next readyRead.
            while (true) {
                if (*inData) {
                    const auto end = buffer->indexOf("\r\n.\r\n");
                    if (end < 0) return;
                    mails_ << QString::fromUtf8(buffer->left(end));
                    // The end mark is five bytes long. From "Hi\r\n.\r\nQUIT\r\n" the mail is
                    // "Hi", and "QUIT\r\n" stays in the buffer as the next command.
                    buffer->remove(0, end + 5);
                    *inData = false;
                    socket->write("250 queued\r\n");
                    continue;
                }
                const auto eol = buffer->indexOf("\r\n");
                if (eol < 0) return;
                // SMTP commands may come in either case.
                const QByteArray line = buffer->left(eol).toUpper();
                buffer->remove(0, eol + 2);
                if (line.startsWith("DATA")) {
                    *inData = true;
                    socket->write("354 go on\r\n");
                } else if (line.startsWith("QUIT")) {
                    socket->write("221 bye\r\n");
                    socket->disconnectFromHost();
                } else {
                    socket->write("250 ok\r\n");
                }
            }
        });
    }

    QTcpServer server_;
    QStringList mails_;
};

// The built service on a free port with the relay's code, and a mail
// server when one is given.
class RelayService : public vellane::testing::RealService {
public:
    static constexpr const char* code = "c2VjcmV0LWNvZGUtb2YtdGhlLXJlbGF5LWZvci10ZXN0cy0xMjM0NQ==";

    // `options` is static because it runs before the base class is built.
    explicit RelayService(std::optional<quint16> smtpPort) : RealService(options(smtpPort)) {
        if (!ready()) throw std::runtime_error("the service did not start");
    }

private:
    static QStringList options(std::optional<quint16> smtpPort) {
        QStringList args{"--relay-code", code};
        if (smtpPort)
            args << "--smtp"
                 << "127.0.0.1:" + QString::number(*smtpPort);
        return args;
    }
};

class StoryFixture : public shelltest::ShellFixture {
protected:
    StoryFixture() {
        shell.pages().registerSetUp(PageSetUp::setUpHomePg, [] {});
        makeTools();
    }
    // The story tools, with the relay at `relayBase` (none: the mail link at once).
    void makeTools(const QString& relayBase = {}) {
        // The tools get a copy, so a test that changes `services` has to call makeTools again. The
        // new tools are built before the old ones are destroyed.
        auto s = services;
        s.relayBase = relayBase;
        tools = std::make_unique<story::StoryTools>(shell, s, random);
    }

    // Opens a page and lets its fade and first entry settle.
    void open(PageKey key) {
        shell.setUpPage(key);
        settle();
    }
    stage::ClipPtr content() { return shell.pages().getTheContent(); }
    // The entries on screen, oldest first.
    std::vector<stage::ClipPtr> entries() {
        std::vector<stage::ClipPtr> list;
        for (const auto& child : content()->children())
            if (auto clip = std::dynamic_pointer_cast<stage::Clip>(child); clip && clip->name() == "rand")
                list.push_back(clip);
        return list;
    }
    QString shown(const stage::ClipPtr& entry) { return entry->field("txt")->text(); }
    void tapAndSettle(std::string_view name) {
        world.driver.tap(name);
        settle(400);
    }

    // Read through the lambda below at each call, so a new value counts without another makeTools.
    QString email = "gm@example.org";
    QStringList opened;
    io::HttpClient http;
    story::StoryServices services{.currentEmail = [this] { return email; },
                                  .currentUserName = [] { return QString("Bram & <Co>"); },
                                  .http = &http,
                                  .relayCode = RelayService::code,
                                  .productUrl = "https://vellane.example/",
                                  .openLink =
                                      [this](const QString& link) {
                                          opened << link;
                                          return true;
                                      }};
    // Declared last and so destroyed first, while the client and the members that the callbacks
    // use still exist.
    std::unique_ptr<story::StoryTools> tools;
};

}  // namespace storytest
