#pragma once

#include <QString>
#include <vector>

#include "platform/io/Settings.h"

namespace vellane::io {

// Where the application talks to and keeps its files, from the compiled-in
// environment name and the settings.
struct Environment {
    QString env;                 // "prd", "tst", "dev", "lcl" or "kub"
    QString baseURL;             // the service's base address, ending in "/"
    QString rAPI;                // baseURL + "api/"
    QString syncURL;             // baseURL + "stream/"
    QString siteURL;             // the API base again, for diagnostics
    QString filesPath;           // the file server's container, without a trailing "/"
    bool filesAreLocal = false;  // "lcl" with a local folder for its files
    QString relayBase;           // the mail relay, without a trailing "/"
    QString nsENV;               // storage prefix: empty for "prd", else "_" + env + "/"

    // Throws std::invalid_argument for an environment name that is none of
    // the five.
    static Environment from(const Settings& settings);

    // The small label is shown outside "prd" and "tst".
    bool labelShown() const;
    // The label's text with its first "xx" replaced by the name.
    QString labelText(QString text) const;
};

// $XDG_DATA_HOME/vellane, else ~/.local/share/vellane: the application's
// storage directory, where settings.ini also lives.
QString storageDirectory();

// The folders under the storage directory, behind the prefix.
struct StorageFolders {
    QString dbFolder;     // one user database per account
    QString appdbFolder;  // "cnfg": the application database and the shortcut file
    QString bbFolder;
    QString x1Folder;
    QString x2Folder;
    QString x3Folder;
    QString x4Folder;
    QString tsFolder;  // tile images
    QString appdb;     // appdbFolder + "/vlne.db"

    static StorageFolders under(const QString& storageDir, const QString& nsENV);
    // The eight folders in their fixed order.
    std::vector<QString> directoriesToMake() const;
    // Creates each folder that is missing, with its parents; throws
    // std::runtime_error naming the first one that cannot be made.
    void make() const;
};

}  // namespace vellane::io
