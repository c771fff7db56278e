#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <vector>

namespace vellane::core {

// The shortcut table as the device keeps it, in cnfg/shortcuts.json, shared
// by every account and kept through resets of the application.
class ShortcutFile {
public:
    // `path`: the file, resolved against the storage directory; `defaults`:
    // the table of the tile tools' keys, written when there is no file.
    ShortcutFile(QString path, QJsonObject defaults)
        : keyCodeDict(std::move(defaults)), path_(std::move(path)) {}

    // The table in force: the defaults until the file is read.
    QJsonObject keyCodeDict;
    // The key codes that act as shortcuts; empty until the file is read or written.
    std::vector<int> shortCutList;

    // At start-up, once the catalogue is in: takes the stored table, or
    // writes the defaults when there is none. A file that cannot be read or
    // holds no map table is left as it is and the defaults serve this run;
    // the problem is given back.
    std::optional<QString> checkLocalJSONPrefs();

    // Writes the table as the file's whole content, then rebuilds the list
    // from the table in force. Gives the problem when the file cannot be written.
    std::optional<QString> savePrefs(const QJsonObject& table, const QString& whereFrom = "dunno");

    bool isShortcut(int keyCode) const;
    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace vellane::core
