/*
 * Serves three routes that do more than answer from the database: opening a stream of words,
 * relaying a mail and storing an upload. openStream returns a marked reply whose first words bring
 * the client up to date. postRelayMail does its checks during the request and leaves only the
 * sending to a deferred call. postUpload picks one part out of the multipart body, weighs it
 * against the account's quota, writes the file and then records it in the uploads table, which the
 * next quota check reads.
 */
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Accounts.h"
#include "Handlers.h"

namespace vellane::service::handlers {

namespace {

constexpr size_t kMaxRelayBody = 60000;
// Room for a few databases sent for support and many token pictures.
constexpr std::uintmax_t kUploadQuota = 64u << 20;

// The words a stream starts with: nothing else catches a client up after a
// lock or an outage.
std::vector<Word> catchUpWords(Service& service, std::int64_t account) {
    Tx tx(service.db);
    // Acceptance is not asked for, so an account that is merely invited gets the opening words
    // too; one with no game at all starts with none.
    const bool inGames = tx.integer(
                               "SELECT 1 FROM games WHERE owner = ?1 UNION SELECT 1 FROM game_members WHERE "
                               "account = ?1 LIMIT 1",
                               account)
                             .has_value();
    if (!inGames) return {};
    return {{account, "gameData"}, {account, "Chat"}, {account, "inviteStatus"}};
}

struct Part {
    std::string name;
    std::string content;
};

// The parts of a multipart/form-data body; nothing of it names a path.
std::vector<Part> multipartParts(const std::string& contentType, const std::string& body) {
    std::vector<Part> parts;
    const size_t b = contentType.find("boundary=");
    if (b == std::string::npos) return parts;
    std::string boundary = contentType.substr(b + 9);
    if (const size_t semi = boundary.find(';'); semi != std::string::npos) boundary.resize(semi);
    // Quotes around the boundary are not part of it: "abc" in quotes becomes abc, and the marker
    // --abc.
    if (boundary.size() >= 2 && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    if (boundary.empty()) return parts;
    const std::string marker = "--" + boundary;
    size_t pos = body.find(marker);
    while (pos != std::string::npos) {
        pos += marker.size();
        // The closing marker has two more dashes, as in --abc--, and ends the list.
        if (body.compare(pos, 2, "--") == 0) break;
        const size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) break;
        const std::string head = body.substr(pos, headEnd - pos);
        // The line break before a marker belongs to the marker, so searching for both together
        // keeps it out of the content. A part without a following marker was cut short and is
        // dropped, while the parts before it are kept.
        const size_t next = body.find("\r\n" + marker, headEnd + 4);
        if (next == std::string::npos) break;
        Part part;
        const size_t n = head.find("name=\"");
        if (n != std::string::npos) part.name = head.substr(n + 6, head.find('"', n + 6) - (n + 6));
        part.content = body.substr(headEnd + 4, next - (headEnd + 4));
        parts.push_back(std::move(part));
        // Skips only the line break, so the marker that ended this part is found again as the
        // start of the next.
        pos = body.find(marker, next + 2);
    }
    return parts;
}

// What an account's uploads take on disk now.
std::uintmax_t storedBytes(Service& service, const std::string& folder, std::int64_t account) {
    std::vector<std::string> files;
    {
        // The inner block ends the transaction before the disk is touched, so the database is not
        // held while files are measured.
        Tx tx(service.db);
        auto s = tx.prepare("SELECT file FROM uploads WHERE account = ?");
        s.bind(1, account);
        while (s.step()) files.push_back(s.text(0));
    }
    std::uintmax_t total = 0;
    for (const auto& f : files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(folder + "/" + f, ec);
        // A file that is listed but cannot be measured counts as nothing instead of failing the
        // upload.
        if (!ec) total += size;
    }
    return total;
}

}  // namespace

// The route has checked that the caller holds the named account's token,
// so a stream carries an account's words to that account alone.
Reply openStream(Service& service, Request& r) {
    Reply reply;
    reply.stream = true;
    reply.streamAccount = r.caller;
    reply.words = catchUpWords(service, reply.streamAccount);
    return reply;
}

Reply postRelayMail(Service& service, Request& r) {
    const std::string& code = r.query["code"];
    const std::string& expected = service.options.relayCode;
    // With no code configured every call is refused, or an empty code would match an empty
    // setting. The sizes are compared first because sodium_memcmp reads the same number of bytes
    // from both sides; it takes the same time wherever they differ.
    if (expected.empty() || code.size() != expected.size() ||
        sodium_memcmp(code.data(), expected.data(), code.size()) != 0)
        return Reply::error(status::unauthorized, "wrong access code");
    if (!service.relayByPeer.allow(r.peer)) return Reply::error(status::tooMany, "too many mails; try later");
    const Mail mail{r.query["recipient"], r.query["subject"], r.body, true, r.query["replyTo"]};
    // A comma separates addresses in a mail header, so it is refused on its own account: one
    // request reaches one recipient.
    if (!validEmail(mail.to) || mail.to.find(',') != std::string::npos)
        return Reply::error(status::bad, "one recipient address is needed");
    if (!mail.replyTo.empty() && !validEmail(mail.replyTo))
        return Reply::error(status::bad, "bad reply address");
    // The limit counts bytes, not characters: 200 pass and 201 are refused with the same message.
    if (!Mailer::headerSafe(mail.subject) || mail.subject.size() > 200)
        return Reply::error(status::bad, "the subject may not hold line breaks");
    if (mail.body.size() > kMaxRelayBody) return Reply::error(status::tooLarge, "the mail is too large");
    if (!service.mailer.configured()) return Reply::error(status::failed, "no mail server is configured");
    Reply later;
    // Holds its own copy of the mail, since the handler has returned by the time this runs. The
    // service is held by reference and must outlive the call.
    later.deferred = [&service, mail]() -> Reply {
        std::string error;
        if (!service.mailer.send(mail, error))
            return Reply::error(status::failed, "the mail could not be sent");
        return Reply::empty();
    };
    return later;
}

Reply postUpload(Service& service, Request& r) {
    const auto parts = multipartParts(r.header("content-type"), r.body);
    // The first part with either name is taken and the rest are ignored. As the name can only be
    // one of these two words, it can go into the file name below.
    const auto it = std::find_if(parts.begin(), parts.end(),
                                 [](const Part& p) { return p.name == "db" || p.name == "token"; });
    if (it == parts.end() || it->content.empty())
        return Reply::error(status::bad, "a field \"db\" or \"token\" is needed");
    const std::string folder = service.options.dataDir + "/uploads";
    // The new content is counted in, so an upload that fills the quota to the last byte still
    // passes.
    if (storedBytes(service, folder, r.caller) + it->content.size() > kUploadQuota)
        return Reply::error(status::tooLarge, "the account's room for uploads is full");
    // The outcome is not looked at here: without a folder, the open below fails and reports it.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    // The name is ours, never the sender's.
    const std::string name = std::to_string(r.caller) + "-" + it->name + "-" +
                             randomCode(16, "abcdefghijklmnopqrstuvwxyz0123456789") +
                             (it->name == "db" ? ".db" : ".png");
    // O_EXCL makes the open fail if the name exists, so no earlier upload is overwritten.
    const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return Reply::error(status::failed, "the upload could not be stored");
    const bool written =
        ::write(fd, it->content.data(), it->content.size()) == static_cast<ssize_t>(it->content.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced) return Reply::error(status::failed, "the upload could not be stored");
    // The row comes last, so a failed write or sync returns before the table names the file.
    Tx tx(service.db);
    tx.exec("INSERT INTO uploads(account, field, file, created) VALUES(?, ?, ?, ?)", r.caller, it->name, name,
            nowMs());
    tx.commit();
    return Reply::empty();
}

}  // namespace vellane::service::handlers
