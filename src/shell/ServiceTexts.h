#pragma once

#include <QString>
#include <vector>

namespace vellane::shell {

// What the application says while it waits for its service or cannot reach it.

// The loading overlay raised for a slow answer or a long wait; one at random.
const std::vector<QString>& connectErrorTexts();
// The bottom bar under "Transcribing Annals" while the download sync compares
// the tables; one at random.
const std::vector<QString>& checkingAnnalsTexts();

// The bottom bar's offer to try a given-up request again; on the sign-in
// lock the request is said to have taken too long.
inline const QString kWeakConnection =
    QStringLiteral("Your connection seems to be weak.\rTap here to try again or elsewhere to cancel.");
inline const QString kTooLongAtSignIn =
    QStringLiteral("It seems as if your request has taken too long.\rCheck your connection and try again.");
const QString& weakConnectionText(bool signingIn);

// The modal overlay after a change that the service answered with an error.
inline const QString kServerError =
    QStringLiteral("There was an error connecting with the server. You may consider restarting the Vellane.");

// While the intro still covers the window, a start-up request that cannot
// reach the service.
inline const QString kCannotReachOverIntro = QStringLiteral(
    "The Vellane cannot reach its service just now.\rIt tries again by itself; tap to try at once.");

}  // namespace vellane::shell
