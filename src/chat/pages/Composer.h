#pragma once

// The composer in the lower panel of the chat overlay: under which name to
// speak, the verb, the recipients, public or secret, and the message, with
// a preview of the sentence the bubble will carry. Sending posts the
// record and merges the answer into the store.

#include "chat/rules/ComposerLists.h"
#include "platform/stage/Clip.h"

#include <memory>
#include <vector>

namespace vellane::stage {
class Timer;
}

namespace vellane::chat {

class ChatRoom;
struct ChatContext;

class Composer {
public:
    static constexpr double raisedY = 50;

    Composer(ChatContext& context, ChatRoom& room, stage::ClipPtr maker);
    ~Composer();

    // Wires the panel and fills its lists for the room shown.
    void setUpChatMaker();

    void openChatMaker();
    void closeChatMaker();
    bool chatMakerOn() const { return chatMakerOn_; }

    // Back to a public message.
    void resetPrivateBtn();

    // State, for the screens and their tests.
    ShowWhich showWhich() const { return showWhich_; }
    const std::vector<Offered>& whoFrom() const { return whoFrom_; }
    const std::vector<Offered>& recipients() const { return recipientList_; }
    // The names chosen, empty while the whole group is.
    const std::vector<Offered>& chosen() const { return chosen_; }
    bool secret() const { return currentChatPrivate_; }
    int recipientIndex() const { return recipientIndex_; }
    QString verb() const;
    QString speaker() const;
    bool canSend() const;
    const stage::ClipPtr& maker() const { return maker_; }

    // The steps a user takes; the panel's buttons call them.
    void clickShowWhich(ShowWhich mode);
    void clickRecipient(int slot);
    void clickTheGroup();
    void clickSecretMsg();
    void clickVarArrow(bool speaking, int dir);
    void scrollRecipients(int dir);
    void sendTheChat();

    void updateChatInfoLine();

    // The message field grows with its text, from its drawn height down to
    // where the send button below it would meet the bottom bar.
    void fitField();
    // The lowest the send button's top may come, in the panel's units.
    double lowestSendY() const;

private:
    void setUpWhichBtn();
    void setUpWhos();
    void setUpFromName();
    void setUpRecipients();
    void checkSendBtn();
    void newPlaceholder();
    void modal(const QString& message);
    void wire(const stage::ClipPtr& target, std::function<void()> action, const char* name);
    void slideValue(const stage::ClipPtr& label, const QString& text, int dir);
    void restartPreview();
    void moveSwitch(double x, double alpha, double lockRotation);
    void chatSent(bool taken);
    int recipientMax() const;
    QString fieldText() const;
    QString placeholder_;

    ChatContext& ctx_;
    ChatRoom& room_;
    stage::ClipPtr maker_;
    std::unique_ptr<stage::Timer> updateInfoLineTimer_;
    ShowWhich showWhich_ = ShowWhich::Tokens;
    bool tokensOffered_ = true;  // "Tokens" stays dimmed once it offered no name
    std::vector<Offered> whoFrom_;
    std::vector<Offered> recipientList_;
    std::vector<Offered> chosen_;
    int whoFromInd_ = 0;
    int verbInd_ = 0;
    int recipientIndex_ = 1;
    bool currentChatPrivate_ = false;
    bool chatMakerOn_ = false;
    double privateX_ = 0;
    double cmy_ = 0;
    // The field and what rides on it, as drawn: the top it is moving to, its
    // text's resting height, and the send button's and the sheet's places.
    struct FieldLayout {
        double top = 0;
        double restingHeight = 0;
        double wellExtra = 0;  // the well's height beyond the text's
        double sendY = 0;
        double sendGap = 0;  // from the well's bottom to the send button
        double sheetScaleY = 1;
        double sheetHeight = 0;
    } drawn_;
    std::shared_ptr<bool> switchHold_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::chat
