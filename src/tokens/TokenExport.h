#pragma once

// A token as a picture file: drawn upright at twice its own size, named
// after the token inside the documents folder "Vellane Tokens". On desktop
// the user picks the file; on touch devices it is written there, uploaded to
// the service (which mails its path) and removed once the upload is done.

#include "core/hooks/RequiredHooks.h"
#include "platform/io/Http.h"
#include "platform/stage/DisplayObject.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace vellane::tokens {

// The token on a clear canvas twice the bounding box of the token at its own
// size (tilt included, however much it is shrunk on screen), drawn upright
// at twice its own size with its centre in the middle.
QImage tokenExportImage(const stage::DisplayObject& token);
QByteArray encodePng(const QImage& image);

// A file name made from a token's name: characters that a file name cannot
// hold (path separators among them) become "_", so the file stays in its folder.
QString tokenFileStem(const QString& tokenName);
// "<folder>/<stem>.png", or "<stem> (n).png" with the first n from 1 that is free.
QString freeTokenPath(const QString& folder, const QString& tokenName);

struct ExportHooks {
    bool desktop = true;
    QString documents;  // the user's documents folder
    // The modal overlay: a message, and a button that runs `action` (none: no button).
    std::function<void(const QString& message, const QString& button, std::function<void()> action)> dialog;
    // Touch devices: asks for the storage permission, then tells whether it was given.
    std::function<void(std::function<void(bool granted)>)> askPermission;
    // Desktop: the save dialog; the picked file, or none when cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& proposed)> saveDialog;
    std::function<void(const QString& folder)> openFolder;
    // Runs the task after a delay (the upload waits 500 ms).
    std::function<void(int ms, std::function<void()>)> later;
    // Where and as whom the upload goes.
    io::HttpClient* http = nullptr;
    std::function<QByteArray()> baseURL;  // the service's REST base, ending in "/"
    std::function<std::int64_t()> currentUser;
    std::function<QString()> authToken;

    // The start-up and the token pages wire every one, the permission and
    // the save dialog too, though a platform asks only one of them.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "ExportHooks", dialog, askPermission, saveDialog, openFolder, later, http,
                           baseURL, currentUser, authToken);
    }
};

class TokenExporter {
public:
    explicit TokenExporter(ExportHooks hooks) : hooks_(std::move(hooks)) {}
    const ExportHooks& hooks() const { return hooks_; }

    // The export sub-page's button: asks, then saves the token as it stands.
    void saveTokenPNG(const stage::DisplayObjectPtr& token, const QString& tokenName);

    QString folder() const { return hooks_.documents + QStringLiteral("/Vellane Tokens"); }

private:
    void confirmed(const stage::DisplayObjectPtr& token, const QString& tokenName);
    void saveOnDesktop(const QByteArray& png, const QString& tokenName);
    void saveAndUpload(const QByteArray& png, const QString& tokenName);
    void upload(const QString& path, const QString& tokenName);

    ExportHooks hooks_;
};

}  // namespace vellane::tokens
