/*
 * Loads and saves the shortcut table, and each path through a load or a save ends with
 * shortCutList rebuilt from keyCodeDict. Problems are returned as text, and an empty optional
 * means success. isShortcut only searches the list, so a load or a save has to come first.
 */
#include "core/shortcuts/ShortcutFile.h"

#include "core/shortcuts/ShortcutTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>

namespace vellane::core {

std::optional<QString> ShortcutFile::checkLocalJSONPrefs() {
    if (!QFileInfo::exists(path_)) return savePrefs(keyCodeDict, "checkLocalJSONPrefs");
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        shortCutList = populateShortCutList(keyCodeDict);
        return QString("The keyboard shortcuts could not be read (%1); the defaults apply.")
            .arg(file.errorString());
    }
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(file.readAll(), &error);
    // All the tests come before keyCodeDict is touched, so a damaged file leaves the defaults in
    // force. The text [] parses without error but is no object, and {} lacks onMap; both count as
    // damaged.
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value("onMap").isObject()) {
        shortCutList = populateShortCutList(keyCodeDict);
        return QString("The keyboard shortcuts in %1 are damaged; the defaults apply.").arg(path_);
    }
    keyCodeDict = doc.object();
    shortCutList = populateShortCutList(keyCodeDict);
    return std::nullopt;
}

std::optional<QString> ShortcutFile::savePrefs(const QJsonObject& table, const QString&) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Written beside and moved over the old file, so a failed write keeps it.
    QSaveFile file(path_);
    std::optional<QString> problem;
    // The steps run in order and stop at the first failure; without a commit the old file is not
    // replaced.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(table).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        problem = QString("The keyboard shortcuts could not be saved (%1).").arg(file.errorString());
    shortCutList = populateShortCutList(keyCodeDict);
    return problem;
}

bool ShortcutFile::isShortcut(int keyCode) const {
    return std::find(shortCutList.begin(), shortCutList.end(), keyCode) != shortCutList.end();
}

}  // namespace vellane::core
