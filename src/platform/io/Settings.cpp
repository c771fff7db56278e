/*
 * Builds the settings in layers: compiled-in values, then the built-in link lines, then the lines
 * of a settings file. parseSettings() reads both texts: it starts from a base and overwrites the
 * fields whose lines are valid, so a bad line leaves the earlier layer's value in place and adds a
 * sentence to the problems. loadSettings() passes the result of the first text as the base of the
 * second. One table of link keys serves lookup, listing and parsing.
 */
#include "platform/io/Settings.h"

#include <vellane/BuildConfig.h>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace vellane::io {

namespace {

// Pairs a key with a pointer to member, so that one entry reaches the same field in any Links
// object.
struct LinkField {
    const char* key;
    QString Links::*field;
};

// The one table of link keys.
constexpr LinkField kLinkFields[] = {
    {"termsURL", &Links::termsURL},
    {"patchNotesURL", &Links::patchNotesURL},
    {"makerSiteURL", &Links::makerSiteURL},
    {"fb_URL", &Links::fb_URL},
    {"insta_URL", &Links::insta_URL},
    {"reddit_URL", &Links::reddit_URL},
    {"discord_URL", &Links::discord_URL},
    {"tw_URL", &Links::tw_URL},
    {"gp_URL", &Links::gp_URL},
    {"contactMail", &Links::contactMail},
    {"submissionMail", &Links::submissionMail},
    {"downloadPageURL", &Links::downloadPageURL},
    {"battleMapsURL", &Links::battleMapsURL},
};

bool isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // A bare host name fails for want of a scheme, and a scheme without a host fails too.
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
}

bool isMailAddress(const QString& text) {
    const qsizetype at = text.indexOf('@');
    // Text is needed on both sides of the single "@". A "?" is refused because in a mailto link it
    // would begin header fields such as a subject.
    return at > 0 && at < text.size() - 1 && !text.contains(' ') && !text.contains('?') &&
           text.count('@') == 1;
}

}  // namespace

// Keys match with their exact case. The pointer leads into this object, so it must not outlive it.
QString* Links::byKey(const QString& key) {
    for (const LinkField& f : kLinkFields) {
        if (key == QLatin1String(f.key)) return &(this->*f.field);
    }
    return nullptr;
}

const QString* Links::byKey(const QString& key) const {
    // The other overload only looks the field up, and the const return type keeps callers from
    // writing through the result.
    return const_cast<Links*>(this)->byKey(key);
}

const std::vector<QString>& Links::keys() {
    static const std::vector<QString> keys = [] {
        std::vector<QString> all;
        for (const LinkField& f : kLinkFields) all.push_back(QString::fromLatin1(f.key));
        return all;
    }();
    return keys;
}

namespace {
Settings compiledIn() {
    return {
        .environment = QString::fromUtf8(build::environment),
        .service = QString::fromUtf8(build::service),
        .files = QString::fromUtf8(build::files),
        .relay = QString::fromUtf8(build::relay),
    };
}

// The links chosen when building, written as settings lines joined by ";".
LoadedSettings builtInLinks() {
    // The base has to be passed here: the default argument is Settings::builtIn(), which calls
    // this function and would recurse without end.
    return parseSettings(QByteArray(build::links).replace(';', '\n'), QStringLiteral("VELLANE_LINKS"),
                         compiledIn());
}
}  // namespace

Settings Settings::builtIn() {
    // Problems in the built-in lines are dropped here; loadSettings() is the way to see them.
    return builtInLinks().settings;
}

// When a key occurs more than once, its last valid line wins.
LoadedSettings parseSettings(const QByteArray& text, const QString& source, Settings base) {
    LoadedSettings loaded{.settings = std::move(base)};
    Settings& s = loaded.settings;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromUtf8(lines[n]).trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        // Skipped lines are counted too, so the number is the one an editor shows.
        const QString where = QStringLiteral("%1, line %2: ").arg(source).arg(n + 1);
        const qsizetype equals = line.indexOf('=');
        // Only the first "=" separates, so a value may contain more: "a = b=c" gives the key "a"
        // and the value "b=c". An "=" in first place leaves no key.
        if (equals <= 0) {
            loaded.problems << where + QStringLiteral("expected \"key = value\" but found \"%1\".").arg(line);
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == "service") {
            // An empty address is refused here, whereas an empty relay or link is accepted and
            // clears the value of the base.
            if (!isWebAddress(value)) {
                loaded.problems << where +
                                       QStringLiteral("\"%1\" is not an http or https address.").arg(value);
                continue;
            }
            // The slash is added when missing, so the stored address ends in exactly what the
            // other code may rely on for appending a path.
            s.service = value.endsWith('/') ? value : value + '/';
        } else if (key == "files") {
            s.files = value;
        } else if (key == "relay") {
            if (!value.isEmpty() && !isWebAddress(value)) {
                loaded.problems << where +
                                       QStringLiteral("\"%1\" is not an http or https address.").arg(value);
                continue;
            }
            s.relay = value;
        } else if (key == "relayCode") {
            s.relayCode = value;
        } else if (key == "deviceOS") {
            s.deviceOS = value;
        } else if (key == "reviewerName") {
            s.reviewerName = value;
        } else if (key == "reviewerPasscode") {
            static const QRegularExpression runes(QStringLiteral("^[1-8]{3,12}$"));
            if (!runes.match(value).hasMatch()) {
                loaded.problems
                    << where + QStringLiteral("\"%1\" is not 3 to 12 of the digits 1 to 8.").arg(value);
                continue;
            }
            s.reviewerPasscode = value;
        } else if (QString* link = s.links.byKey(key)) {
            // The key's ending picks the check, so a new mail link needs a key that ends in "Mail"
            // or its value will be tested as a web address.
            const bool mail = key.endsWith("Mail");
            if (!value.isEmpty() && !(mail ? isMailAddress(value) : isWebAddress(value))) {
                loaded.problems << where + QStringLiteral("\"%1\" is not %2.")
                                               .arg(value, mail ? QStringLiteral("a mail address")
                                                                : QStringLiteral("an http or https address"));
                continue;
            }
            *link = value;
        } else {
            loaded.problems << where + QStringLiteral("there is no setting \"%1\".").arg(key);
        }
    }
    return loaded;
}

LoadedSettings loadSettings(const QString& iniPath) {
    LoadedSettings built = builtInLinks();
    QFile file(iniPath);
    if (!file.exists()) return built;
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that exists but cannot be opened is a problem to report, yet the built-in
        // settings still apply.
        built.problems << QStringLiteral("%1 cannot be read: %2").arg(iniPath, file.errorString());
        return built;
    }
    LoadedSettings loaded = parseSettings(file.readAll(), iniPath, built.settings);
    // parseSettings() began a new list, so the problems of the built-in lines are put back in
    // front.
    loaded.problems = built.problems + loaded.problems;
    return loaded;
}

}  // namespace vellane::io
