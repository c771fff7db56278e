/*
 * Answers the version check, client error reports, catalogue lists and catalogue images, all
 * without looking at the caller's account or opening a transaction. The list handlers go through
 * listReply, which reads from the catalogue folder. getFile builds a disk path from the request,
 * so it checks each part before opening anything.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "CallerAddress.h"
#include "Catalogue.h"
#include "Credentials.h"
#include "Handlers.h"
#include "Store.h"

namespace vellane::service::handlers {

namespace {

// 8388608 bytes. getFile reads an image into memory whole, so this bounds what one request can
// take.
constexpr size_t kMaxImageBytes = 8u << 20;
constexpr size_t kMaxReportBytes = 4000;

// No slash is allowed, so a name cannot leave its folder. Dots are, which is why "." and ".." are
// refused by name.
bool safeName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.' || c == ' ';
    });
}

Reply listReply(Service& service, const char* list) {
    return Reply::json(catalogue::readList(service.catalogueDir, list));
}

// Versions compare number by number: "1.10" is newer than "1.9".
bool olderThan(const std::string& version, const std::string& minimum) {
    const QStringList a = qs(version).split('.');
    const QStringList b = qs(minimum).split('.');
    // Missing parts count as 0, so "1.2" and "1.2.0" are equal, and equal versions are not older.
    // toInt also gives 0 for a part that is not a number.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a[i].toInt() : 0;
        const int y = i < b.size() ? b[i].toInt() : 0;
        if (x != y) return x < y;
    }
    return false;
}

}  // namespace

Reply postVersionCheck(Service& service, Request& r) {
    QJsonValue body;
    // Without a minimum set, or with a body that cannot be read, the client is let through.
    if (service.options.minimumVersion.empty() || !parseBody(r.body, body)) return Reply::empty();
    const std::string version = str(body.toObject().value("versionNumber"));
    return Reply::empty(olderThan(version, service.options.minimumVersion) ? status::outdated : status::ok);
}

Reply getVersionCheck(Service& service, Request&) {
    return Reply::json(QJsonObject{{"url", qs(service.options.downloadUrl)}});
}

Reply postError(Service& service, Request& r) {
    const std::int64_t now = nowMs();
    // The peer's own limit is tested first, and a peer that is over it does not draw on the limit
    // shared by all.
    if (!service.errorByPeer.allow(placeOf(r.peer), now) || !service.errorByAll.allow("", now))
        return Reply::error(status::tooMany, "too many reports; try later");
    // Reports are for the operator's log; one line each, without control
    // characters, cut where a character begins.
    size_t end = std::min<size_t>(r.body.size(), kMaxReportBytes);
    while (end < r.body.size() && end > 0 && (static_cast<unsigned char>(r.body[end]) & 0xC0) == 0x80) --end;
    // If the limit of 4000 falls on the second byte of a two-byte character, end has moved back to
    // 3999 and the character is dropped whole.
    std::string line = r.body.substr(0, end);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    std::cerr << "client error report: " << line << '\n';
    return Reply::empty();
}

Reply getRateUs(Service&, Request&) {
    return Reply::empty();
}

Reply getTileList(Service& service, Request&) {
    return listReply(service, catalogue::kTileList);
}
Reply getTileColours(Service& service, Request&) {
    return listReply(service, catalogue::kTileColours);
}
Reply getTokenIcons(Service& service, Request&) {
    return listReply(service, catalogue::kTokenIcons);
}

Reply getFile(Service& service, Request& r) {
    // files/vellane-<env>/<folder>/<name>.png: the environment is not a folder
    // of ours; the folder must be one of the catalogue's.
    const std::string& folder = r.segment(2);
    const std::string& name = r.segment(3);
    static const char* kFolders[] = {"tilesets", "bbicons", "x1icons", "x2icons", "x3icons", "x4icons"};
    const bool knownFolder =
        std::any_of(std::begin(kFolders), std::end(kFolders), [&](const char* f) { return folder == f; });
    // Each failed check gives the same answer as a file that is not there.
    if (!r.segment(1).starts_with("vellane-") || !knownFolder || !safeName(name) || !name.ends_with(".png"))
        return Reply::error(status::missing, "no such file");
    const std::string path = service.catalogueDir + "/" + folder + "/" + name;
    // O_NOFOLLOW makes the open fail when the name itself is a symbolic link; links in the folders
    // above are still followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return Reply::error(status::missing, "no such file");
    struct stat info {};
    // Asked of the open descriptor and not of the path, so the file that is checked is the one
    // that is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > kMaxImageBytes) {
        ::close(fd);
        return Reply::error(status::missing, "no such file");
    }
    Reply reply;
    reply.body.resize(static_cast<size_t>(info.st_size));
    const ssize_t got = ::read(fd, reply.body.data(), reply.body.size());
    ::close(fd);
    // A failed read returns -1 and a short one less than the size; neither may go out as a cut-off
    // image.
    if (got != info.st_size) return Reply::error(status::missing, "no such file");
    reply.contentType = "image/png";
    return reply;
}

}  // namespace vellane::service::handlers
