/*
 * Turns the settings into the addresses and folders that the application uses. Environment::from()
 * checks the environment name and derives every address from it, and its nsENV then goes into
 * StorageFolders::under(), which keeps the files of different environments apart. Only make()
 * touches the disk; the rest just builds text.
 */
#include "platform/io/Environment.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace vellane::io {

namespace {
QString withoutTrailingSlash(QString text) {
    while (text.endsWith('/')) text.chop(1);
    return text;
}
}  // namespace

Environment Environment::from(const Settings& settings) {
    static const QStringList names{"prd", "tst", "dev", "lcl", "kub"};
    // Checked first, as the name becomes part of filesPath and nsENV below.
    if (!names.contains(settings.environment)) {
        throw std::invalid_argument("unknown environment \"" + settings.environment.toStdString() +
                                    "\": expected prd, tst, dev, lcl or kub");
    }
    Environment e;
    e.env = settings.environment;
    // The slash is settled here once, so the suffixes below can be appended directly: "s" and "s/"
    // both give "s/api/".
    e.baseURL = settings.service.endsWith('/') ? settings.service : settings.service + '/';
    e.rAPI = e.baseURL + "api/";
    e.syncURL = e.baseURL + "stream/";
    e.siteURL = e.rAPI;
    // One file server for all environments, each in its own container; only
    // "lcl" may read its images from a local folder instead.
    if (e.env == "lcl" && !settings.files.isEmpty() && !settings.files.contains("://")) {
        // A "://" marks an address, so only a plain path gets here. "/img/" becomes "/img", with
        // no container name added.
        e.filesPath = withoutTrailingSlash(settings.files);
        e.filesAreLocal = true;
    } else {
        // With "tst" and the service "s", an empty setting gives "s/files/vellane-tst", while "f/"
        // gives "f/vellane-tst".
        const QString host =
            settings.files.isEmpty() ? e.baseURL + "files" : withoutTrailingSlash(settings.files);
        e.filesPath = host + "/vellane-" + e.env;
    }
    e.relayBase = withoutTrailingSlash(settings.relay.isEmpty() ? e.baseURL : settings.relay);
    e.nsENV = e.env == "prd" ? QString() : "_" + e.env + "/";
    return e;
}

bool Environment::labelShown() const {
    return env != "prd" && env != "tst";
}

QString Environment::labelText(QString text) const {
    if (const qsizetype at = text.indexOf("xx"); at >= 0) text.replace(at, 2, env);
    return text;
}

QString storageDirectory() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset.
    if (data.isEmpty()) data = QDir::homePath() + "/.local/share";
    return data + "/vellane";
}

StorageFolders StorageFolders::under(const QString& storageDir, const QString& nsENV) {
    // nsENV brings its own slash: "/d/" with "_dev/" gives "/d/_dev/db", and with the empty prefix
    // "/d/db".
    const QString root = withoutTrailingSlash(storageDir) + '/' + nsENV;
    StorageFolders f{
        .dbFolder = root + "db",
        .appdbFolder = root + "cnfg",
        .bbFolder = root + "bbicons",
        .x1Folder = root + "x1icons",
        .x2Folder = root + "x2icons",
        .x3Folder = root + "x3icons",
        .x4Folder = root + "x4icons",
        .tsFolder = root + "tilesets",
    };
    f.appdb = f.appdbFolder + "/vlne.db";
    return f;
}

std::vector<QString> StorageFolders::directoriesToMake() const {
    return {dbFolder, appdbFolder, bbFolder, x1Folder, x2Folder, x3Folder, x4Folder, tsFolder};
}

void StorageFolders::make() const {
    for (const QString& folder : directoriesToMake()) {
        if (QFileInfo(folder).isDir()) continue;
        // mkpath() also fails where a plain file has the folder's name. Folders made before the
        // failure stay.
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the folder " + folder.toStdString());
    }
}

}  // namespace vellane::io
