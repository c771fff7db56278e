#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vellane::io {

// Addresses of the links that the application opens in the browser or the
// mail program. An empty address opens nothing.
struct Links {
    QString termsURL;       // terms of service
    QString patchNotesURL;  // patch notes
    QString makerSiteURL;   // the maker's web site
    QString fb_URL;         // the maker's social pages
    QString insta_URL;
    QString reddit_URL;
    QString discord_URL;
    QString tw_URL;
    QString gp_URL;
    QString contactMail;      // contact mail address
    QString submissionMail;   // where shared maps are submitted
    QString downloadPageURL;  // where the application can be downloaded
    QString battleMapsURL;    // the archive of ready-made battle maps

    // The field of a settings key or a link button's field name ("fb_URL"),
    // or none.
    QString* byKey(const QString& key);
    const QString* byKey(const QString& key) const;
    // Every key, in the order above.
    static const std::vector<QString>& keys();
};

// What the build fixed (the links through the CMake setting VELLANE_LINKS),
// overridden by an optional settings.ini in the storage directory: lines of
// `key = value`, with blank lines and lines starting with "#" or ";" ignored.
struct Settings {
    QString environment;  // compiled in; not a key of the file
    QString service;      // base address of the service, ending in "/"
    QString files;        // file server (a local folder for "lcl"); empty: the service's
    QString relay;        // mail relay base; empty: the service's
    QString relayCode;    // the relay's access code
    QString deviceOS;     // stands in for the system's name (selects touch behaviour)
    // The app-store reviewer's account, let in on the lock without a swipe;
    // none when the name is empty. The passcode is its runes' digits.
    QString reviewerName;
    QString reviewerPasscode;
    Links links;

    static Settings builtIn();
};

struct LoadedSettings {
    Settings settings;
    // One clear sentence per line that could not be used; the rest of the
    // file still applies.
    QStringList problems;
};

// A missing file gives the built-in settings without a problem.
LoadedSettings loadSettings(const QString& iniPath);
// The same, from the text of a file named `source` in the messages.
LoadedSettings parseSettings(const QByteArray& text, const QString& source,
                             Settings base = Settings::builtIn());

}  // namespace vellane::io
