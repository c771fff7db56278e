#pragma once

#include <QString>
#include <vector>

namespace vellane::account::texts {

inline const QString lockTheAppMsg =
    "The Vellane has been locked by --currentUserName--.\rCan't recall your passcode? Tap this bar.";
inline const QString lockTheAppMsgLI =
    "You are entering the Vellane as --unvalUser--.\rEnter your passcode or tap this bar to return\rto the "
    "title screen.";
inline const QString incorrectPCMsg =
    "Hmm... this seems to be an incorrect passcode. If you can't recall your passcode, tap here.";
inline const QString incorrectPCliMsg =
    "This seems to be an incorrect combination of runes.\rIf you are not --unvalUser-- or cannot recall your "
    "passcode, "
    "tap here to return to the title screen.";
inline const QString incorrectPCccMsg =
    "This is the incorrect combination of runes. Please enter your current passcode or tap here to return.";
// The welcome mail does not carry the passcode, so this does not promise it.
inline const QString confirmPCMsg =
    "You will receive a welcome email. If it is in your spam filter, consider marking it non-spam.";
inline const QString resetNewPassCodeMsg = "Your passcode has been successfully changed.";
inline const QString resetPCFail =
    "Your passcode could not be changed at this time. Try again later. Tap here to return.";
// The idle lock's words, around the user's name.
inline const QString idleLockMsgStart = "Greatness waits not on the idle, ";
inline const QString idleLockMsgEnd =
    "...\rThe  Vellane has locked itself in your absence.\rYou may turn off this feature on the options "
    "page.";
inline const QString recoverPCMsg =
    "You should receive a message with a new passcode shortly. Tap here to return to the Title Page... or "
    "just wait "
    "here.";
inline const QString uNfailMsg =
    "Ack. Someone took your account name while you were thinking of a clever passcode. Please try again.";

inline const std::vector<QString>& pcMsg() {
    static const std::vector<QString> list = {
        "The cardinal runes beckon...",
        "Speak, friend, and enter.",
        "Behind this door, adventure awaits.",
        "He who knows the way, holds the key.",
        "What is your name? Your favourite colour?",
        "The path, though known, yet unseen.",
        "What adventures loom beyond these glyphs?",
        "Can you feel the sigils ignite at your touch?",
    };
    return list;
}

}  // namespace vellane::account::texts
