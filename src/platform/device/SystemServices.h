#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vellane::device {

// Opens web addresses and mail links in the system's browser or mail
// program. Only http, https and mailto open, since some addresses come from
// the service; an empty address opens nothing.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // True when the system was asked to open it.
    virtual bool open(const QString& address) = 0;
};

class SystemLinks final : public LinkOpener {
public:
    bool open(const QString& address) override;
};

// Whether an address may be handed to the system at all.
bool isOpenableLink(const QString& address);

struct SaveRequest {
    QString title;
    QString folder;    // proposed folder
    QString fileName;  // proposed name
    QString filter;    // such as "PNG image (*.png)"
};

// The save dialog of desktop systems.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // The chosen path, or none when the user cancelled.
    virtual std::optional<QString> ask(const SaveRequest& request) = 0;
};

class SystemSaveDialog final : public SaveDialog {
public:
    std::optional<QString> ask(const SaveRequest& request) override;
};

// The share sheet of touch systems; desktops have none.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual bool supported() const = 0;
    virtual void share(const QString& filePath) = 0;
};

class DesktopShareSheet final : public ShareSheet {
public:
    bool supported() const override { return false; }
    void share(const QString&) override {}
};

// The storage permission of touch systems; desktops grant it at once.
class StoragePermission {
public:
    virtual ~StoragePermission() = default;
    virtual void request(std::function<void(bool granted)> answer) = 0;
};

class DesktopStoragePermission final : public StoragePermission {
public:
    void request(std::function<void(bool granted)> answer) override { answer(true); }
};

// Keeping the screen awake while the application is in front.
class IdleMode {
public:
    virtual ~IdleMode() = default;
    virtual void setKeepAwake(bool awake) = 0;
    virtual bool keepAwake() const = 0;
};

// On a Linux desktop, through the session's screen-saver service; where
// there is none (no session bus), the screen follows the user's settings.
class DesktopIdleMode final : public IdleMode {
public:
    ~DesktopIdleMode() override;
    void setKeepAwake(bool awake) override;
    bool keepAwake() const override { return awake_; }

private:
    bool awake_ = false;
    std::optional<unsigned> cookie_;
};

}  // namespace vellane::device
