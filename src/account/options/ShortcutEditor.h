#pragma once

#include "platform/stage/Clip.h"

#include <QString>
#include <memory>
#include <vector>

namespace vellane::core {
class ShortcutFile;
}
namespace vellane::shell {
class Shell;
}
namespace vellane::stage {
class Event;
}

namespace vellane::account {

// A key as the shortcut table holds it: the code that decides, the
// character that is shown.
struct KeyPair {
    int keyCode = 0;
    int charCode = 0;
    bool operator==(const KeyPair&) const = default;
};

// Keys without a character, the space bar and "`" choose no tool.
bool acceptableShortcut(KeyPair pair);

// The section "Keyboard Shortcuts": a button per map tool showing its key;
// a click waits for a new key, a key already in use moves to the tool that
// gave its own up, and the table is stored in the shortcut file at once.
class ShortcutEditor {
public:
    ShortcutEditor(shell::Shell& shell, core::ShortcutFile* file);
    ~ShortcutEditor();

    void setShortcutOptions(const stage::ClipPtr& section);
    const std::vector<stage::ClipPtr>& buttons() const { return buttons_; }
    bool waiting() const { return waiting_ != nullptr; }
    static KeyPair shown(const stage::ClipPtr& button);

    // A release of a key while one waits; a click anywhere ends the wait.
    void inputKey(stage::Event& event);
    void finalizeInput(KeyPair pair);

private:
    void reconfigSC(const stage::ClipPtr& button, KeyPair pair, bool store);
    void clickSC(const stage::ClipPtr& button);
    void cancelInput();
    void checkothervals(KeyPair pair);
    void clickResetDefault();
    void clickYes();
    void listenForClicks(const stage::ClipPtr& button, bool on);

    shell::Shell& shell_;
    core::ShortcutFile* file_;
    std::vector<stage::ClipPtr> buttons_;
    stage::ClipPtr waiting_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::account
