/*
 * Turns a Mail into message text and hands it to an SMTP server through libcurl, or writes it to a
 * folder when no server is set. send needs a server, while deliver falls back to writeToOutbox;
 * both paths check header fields for line breaks before compose joins them into the text. Failures
 * come back as false with an error text, and permanent tells the caller whether another try could
 * help. One call makes one try, and repeating it is left to the caller.
 */
#include "Mailer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "Credentials.h"

namespace vellane::service {

namespace {

// The message and how much of it libcurl has fetched; offset never passes the end of text.
struct Upload {
    std::string text;
    size_t offset = 0;
};

// libcurl calls this until it returns 0: a text of 10 bytes read through a buffer of 4 goes out as
// 4, 4, 2 and then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, up->text.size() - up->offset);
    std::memcpy(buffer, up->text.data() + up->offset, n);
    up->offset += n;
    return n;
}

// SMTP allows lines of at most 998 characters, and a story list arrives as
// one line of HTML; a line end after each "<br>" keeps every line short and
// changes nothing that the mail shows.
std::string breakAfterLineTags(const std::string& html) {
    std::string out;
    out.reserve(html.size() + html.size() / 16);
    for (size_t i = 0; i < html.size(); ++i) {
        out += html[i];
        // A tag of four characters cannot end before index 3, and the check keeps the view below
        // from starting before the text.
        if (html[i] != '>' || i < 3) continue;
        const std::string_view tag(html.data() + i - 3, 4);
        const bool br =
            (tag[0] == '<') && (tag[1] == 'b' || tag[1] == 'B') && (tag[2] == 'r' || tag[2] == 'R');
        // A line end already there is enough; a second would add an empty line to the source.
        const bool lineEndFollows = i + 1 < html.size() && (html[i + 1] == '\n' || html[i + 1] == '\r');
        if (br && !lineEndFollows) out += '\n';
    }
    return out;
}

std::string compose(const Mail& mail, const std::string& from) {
    std::string text = "From: " + from + "\r\nTo: " + mail.to + "\r\nSubject: " + mail.subject + "\r\n";
    if (!mail.replyTo.empty()) text += "Reply-To: " + mail.replyTo + "\r\n";
    text += std::string("MIME-Version: 1.0\r\nContent-Type: text/") + (mail.html ? "html" : "plain") +
            "; charset=utf-8\r\n\r\n";
    // Bare line ends become CRLF; libcurl doubles a leading dot on the wire.
    const std::string body = mail.html ? breakAfterLineTags(mail.body) : mail.body;
    std::string line;
    // Runs one step past the end and feeds in a line end there, so the last line is written too:
    // "a\nb" becomes "a\r\nb\r\n". Each '\r' is dropped, so a CRLF in the body is not doubled.
    for (size_t i = 0; i <= body.size(); ++i) {
        const char c = i < body.size() ? body[i] : '\n';
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        text += line + "\r\n";
        line.clear();
    }
    return text;
}

}  // namespace

// A line break inside a field would start a new header line in the composed text, so callers test
// each field before it goes in.
bool Mailer::headerSafe(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos && text.find('\0') == std::string::npos;
}

bool Mailer::send(const Mail& mail, std::string& error, bool* permanent, long timeLeft) const {
    // Set first, so that the early returns below count as final and are not tried again. It stays
    // true after a success as well, so it means something only when the result is false.
    if (permanent) *permanent = true;
    if (!configured()) {
        error = "no mail server is configured";
        return false;
    }
    if (!headerSafe(mail.to) || !headerSafe(mail.subject) || !headerSafe(mail.replyTo) ||
        !headerSafe(settings_.from)) {
        error = "line break in a mail header";
        return false;
    }
    // The caller's remaining time can shorten the configured limit but not extend it: 12 s left
    // against a limit of 30 gives 12. Zero or less means that the caller sets no limit.
    const long whole = timeLeft > 0 ? std::min(timeLeft, settings_.mailTimeout) : settings_.mailTimeout;
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "mail client unavailable";
        return false;
    }
    // libcurl keeps pointers to this and to the recipient list, so both must live until the
    // transfer is over.
    Upload upload{compose(mail, settings_.from)};
    const std::string url = "smtp://" + settings_.smtpHost + ":" + std::to_string(settings_.smtpPort);
    const std::string from = "<" + settings_.from + ">";
    const std::string to = "<" + mail.to + ">";
    curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.connectTimeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, settings_.replyTimeout);
    // At least 1, because libcurl takes 0 as no time limit at all.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, std::max(whole, 1L));
    // Keeps libcurl from using signals for its timeouts, which would not work with several threads
    // sending at once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(curl);
    // Stays 0 when no server answered, which counts as passing: a reply of 550 is final, while 451
    // or a failed connection may be tried again.
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        error = curl_easy_strerror(rc);
        // The server said no for good (5xx); anything else may pass later.
        if (permanent) *permanent = reply >= 500;
        return false;
    }
    return true;
}

bool Mailer::deliver(const Mail& mail, std::string& error, bool* permanent, long timeLeft) const {
    if (configured()) return send(mail, error, permanent, timeLeft);
    // A failed write to the outbox is not worth repeating, so it is reported as final.
    if (permanent) *permanent = true;
    return writeToOutbox(mail, error);
}

bool Mailer::writeToOutbox(const Mail& mail, std::string& error) const {
    if (!headerSafe(mail.to) || !headerSafe(mail.subject)) {
        error = "line break in a mail header";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(settings_.outbox, ec);
    ::chmod(settings_.outbox.c_str(), 0700);
    // Time and random letters keep names apart, and O_EXCL below fails on a clash instead of
    // overwriting a mail.
    const std::string path = settings_.outbox + "/" + std::to_string(nowMs()) + "-" +
                             randomCode(8, "abcdefghijklmnopqrstuvwxyz") + ".eml";
    // Owner-only: the mail may carry a passcode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        error = "cannot write to the outbox";
        return false;
    }
    const std::string text = compose(mail, settings_.from);
    // A write that stores only part of the text counts as failed.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) error = "cannot write to the outbox";
    return ok;
}

}  // namespace vellane::service
