/*
 * Lists the map's keyboard shortcuts as buttons and lets the user give each a new key.
 * setShortcutOptions builds the buttons from the shortcut file's "onMap" table. A click on one
 * starts a wait, held in waiting_, which a key press or another click ends; both ways lead to
 * finalizeInput. That settles clashes with other buttons and passes the pair to reconfigSC, which
 * redraws the button and writes the table back to the file. One button at most waits at a time,
 * and the stage listeners belong to that wait.
 */
#include "account/options/ShortcutEditor.h"

#include "core/events/ListenerRegistry.h"
#include "core/shortcuts/ShortcutFile.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "shell/After.h"
#include "shell/Shell.h"

#include <QJsonArray>
#include <algorithm>

namespace vellane::account {

using stage::EventType;
using stage::Handler;

namespace {

// Kept on the button's clip. val is the last pair accepted, so it is also what a cancelled or
// refused input falls back to.
struct ShortcutData {
    QString reads;
    QString word;  // the tool, as the brush names it
    KeyPair val;
};

// The file may hold a code as a number or as text: 65 and "65" both give 65. Text that is no
// number gives 0.
int code(const QJsonValue& v) {
    return v.isString() ? v.toString().toInt() : v.toInt();
}
// The key code comes first, the character code second. A missing or short array gives zeros, which
// acceptableShortcut then refuses.
KeyPair pairOf(const QJsonValue& v) {
    const auto a = v.toArray();
    return {code(a.at(0)), code(a.at(1))};
}
QString character(KeyPair p) {
    return QString(QChar(p.charCode)).toUpper();
}

}  // namespace

// Refuses keys that yield no character, as well as the space and the backtick.
bool acceptableShortcut(KeyPair p) {
    return p.charCode != 0 && p.charCode != ' ' && p.charCode != '`';
}

ShortcutEditor::ShortcutEditor(shell::Shell& shell, core::ShortcutFile* file) : shell_(shell), file_(file) {}

// A wait in progress has listeners on the stage, which would go on calling this editor after its
// end. The handlers built here match the registered ones because they name the same object and
// method.
ShortcutEditor::~ShortcutEditor() {
    if (waiting_) {
        auto& reg = shell_.context().registry;
        reg.removeEL(shell_.context().stage, EventType::KeyUp, Handler(this, &ShortcutEditor::inputKey));
        reg.removeEL(shell_.context().stage, EventType::Click, Handler(this, &ShortcutEditor::cancelInput));
    }
}

KeyPair ShortcutEditor::shown(const stage::ClipPtr& button) {
    const auto* data = button->findData<ShortcutData>();
    return data ? data->val : KeyPair{};
}

void ShortcutEditor::setShortcutOptions(const stage::ClipPtr& section) {
    if (!file_) return;
    auto& ctx = shell_.context();
    // An open wait is ended before the list is cleared, because finalizeInput looks through
    // buttons_ for clashes.
    if (waiting_) finalizeInput(shown(waiting_));
    buttons_.clear();
    // Sorted as texts beginning with the label: the list goes by label.
    const QJsonObject onMap = file_->keyCodeDict.value("onMap").toObject();
    QStringList lines;
    // Each line is the label, "===" and the table's key. Sorting goes by label, and the part after
    // the separator leads back to the entry.
    for (auto it = onMap.begin(); it != onMap.end(); ++it)
        lines << it.value().toObject().value("reads").toString() + "===" + it.key();
    lines.sort();
    // Both are taken before any button is added, as the buttons become children of the same
    // section.
    const auto last = section->childAt(section->numChildren() - 1);
    const auto third = section->childAt(std::min(2, section->numChildren() - 1));
    double y = last->y() + last->height();
    double x = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString word = lines[i].section("===", 1);
        const QJsonObject entry = onMap.value(word).toObject();
        auto button = stage::ClipLibrary::make("ShortCutBtn");
        button->setName("scBtn");
        auto& data = button->data<ShortcutData>();
        data.reads = entry.value("reads").toString();
        data.word = word;
        ctx.formatTxt(button->field("toolname"), &data.reads);
        button->setScale(0.75);
        // Not stored, since the pair has just come from the file. The data must be filled in
        // before this call, which reads it.
        reconfigSC(button, pairOf(entry.value("keyCode")), false);
        // The sixth button starts a second column: right of the fifth, and up again under the
        // section's third child. The first five run down from below its last child.
        if (i == 5) {
            const auto& fifth = buttons_.at(4);
            x = fifth->x() + fifth->width();
            y = third->y() + third->height();
        }
        button->setPosition(x, y);
        y += button->height();
        section->addChild(button);
        buttons_.push_back(button);
        listenForClicks(button, true);
    }
    auto reset = section->child("resetDefault_btn");
    if (!buttons_.empty()) reset->setY(reset->y() + buttons_.front()->height());
    ctx.registry.addEL(reset, EventType::Click, Handler(this, &ShortcutEditor::clickResetDefault),
                       "clickResetDefault");
}

void ShortcutEditor::listenForClicks(const stage::ClipPtr& button, bool on) {
    auto& reg = shell_.context().registry;
    // One handler per button, equal across calls, so that it can go again.
    struct Click {
        std::optional<Handler> handler;
    };
    auto& click = button->data<Click>();
    if (!click.handler) {
        // The handler is stored on the button itself, so a strong pointer in it would make a cycle
        // and the button would never be freed.
        std::weak_ptr<stage::Clip> weak = button;
        click.handler = Handler([this, weak] {
            if (auto b = weak.lock()) clickSC(b);
        });
    }
    reg.removeEL(button, EventType::Click, *click.handler);
    if (on) reg.addEL(button, EventType::Click, *click.handler, "clickSC");
}

// Shows the pair on the button and, with store, saves it. An unacceptable pair is neither kept nor
// saved; the button is drawn again with its earlier key.
void ShortcutEditor::reconfigSC(const stage::ClipPtr& button, KeyPair pair, bool store) {
    auto& data = button->data<ShortcutData>();
    if (acceptableShortcut(pair)) data.val = pair;
    auto key = button->field("key");
    key->setText(character(data.val));
    // At least 42 wide, else the text plus 20: a text of 30 gives 50 and puts the tool's name at
    // 60.
    const double width = std::max(42.0, key->textWidth() + 20);
    key->setWidth(width);
    button->child("brown")->setWidth(width);
    button->field("toolname")->setX(width + 10);
    if (!store || !acceptableShortcut(pair) || !file_) return;
    QJsonObject table = file_->keyCodeDict;
    QJsonObject onMap = table.value("onMap").toObject();
    // The entry is changed and not replaced, so its "reads" and "default" stay. Qt's JSON objects
    // are values, so each level has to be put back into the one above.
    QJsonObject entry = onMap.value(data.word).toObject();
    entry["keyCode"] = QJsonArray{pair.keyCode, pair.charCode};
    onMap[data.word] = entry;
    table["onMap"] = onMap;
    file_->keyCodeDict = table;
    file_->savePrefs(table, "reconfigSC");
}

void ShortcutEditor::clickSC(const stage::ClipPtr& button) {
    // A second button while one waits: the first keeps its key.
    if (waiting_) finalizeInput(shown(waiting_));
    auto& ctx = shell_.context();
    // The waiting button stops listening, or a click on it would start the wait again instead of
    // ending it.
    listenForClicks(button, false);
    waiting_ = button;
    auto key = button->field("key");
    key->setWidth(200);
    button->child("brown")->setWidth(200);
    key->setText("Input New Value");
    ctx.registry.addEL(ctx.stage, EventType::KeyUp, Handler(this, &ShortcutEditor::inputKey), "inputKey");
    std::weak_ptr<bool> alive = alive_;
    // The click that began the wait does not end it.
    shell::after(100, [this, alive, button] {
        // By now the editor may be gone, or the wait over or moved to another button; a cancel
        // listener added then would belong to no wait.
        if (alive.expired() || waiting_ != button) return;
        auto& c = shell_.context();
        c.registry.addEL(c.stage, EventType::Click, Handler(this, &ShortcutEditor::cancelInput),
                         "cancelInput");
    });
}

void ShortcutEditor::inputKey(stage::Event& event) {
    finalizeInput({static_cast<int>(event.key.keyCode), static_cast<int>(event.key.charCode)});
}

// Ends the wait with the key the button already has, which also puts its caption and width back.
void ShortcutEditor::cancelInput() {
    if (waiting_) finalizeInput(shown(waiting_));
}

void ShortcutEditor::finalizeInput(KeyPair pair) {
    // Emptied at once, so a second call finds no wait and returns.
    auto button = std::exchange(waiting_, nullptr);
    if (!button) return;
    auto& ctx = shell_.context();
    ctx.registry.removeEL(ctx.stage, EventType::Click, Handler(this, &ShortcutEditor::cancelInput));
    ctx.registry.removeEL(ctx.stage, EventType::KeyUp, Handler(this, &ShortcutEditor::inputKey));
    listenForClicks(button, true);
    if (!acceptableShortcut(pair)) {
        reconfigSC(button, shown(button), false);
        return;
    }
    // Set again only for checkothervals, which takes the button being changed from waiting_.
    waiting_ = button;
    checkothervals(pair);
    waiting_ = nullptr;
    // Must follow checkothervals, which still needs this button's old key to hand on.
    reconfigSC(button, pair, true);
}

// Swaps keys on a clash, judged by key code alone. If this button has 65 and another has 66,
// pressing 66 gives the other 65, and the caller then gives 66 to this one. It stops at the first
// clash found.
void ShortcutEditor::checkothervals(KeyPair pair) {
    const KeyPair previous = shown(waiting_);
    for (const auto& other : buttons_) {
        if (other == waiting_ || shown(other).keyCode != pair.keyCode) continue;
        reconfigSC(other, previous, true);
        const QString label = other->data<ShortcutData>().reads;
        shell_.dialog("Keyboard Shortcuts",
                      "The " + character(pair) + " key was being used for another shortcut.\r" + label +
                          " will now use " + character(previous) + " instead.",
                      {.btnTxt = "Okay"});
        return;
    }
}

void ShortcutEditor::clickResetDefault() {
    shell_.dialog("Keyboard Shortcuts",
                  "Are you sure you want to set all keyboard shortcuts back to their default values?",
                  {.btnTxt = "Yes"}, [this] { clickYes(); });
}

// Goes straight to reconfigSC without the check for clashes, which would swap keys while the
// defaults are only half restored. Each button with an acceptable default saves the file once.
void ShortcutEditor::clickYes() {
    if (!file_) return;
    const QJsonObject onMap = file_->keyCodeDict.value("onMap").toObject();
    for (const auto& button : buttons_)
        reconfigSC(button, pairOf(onMap.value(button->data<ShortcutData>().word).toObject().value("default")),
                   true);
}

}  // namespace vellane::account
