#include "account/Accounts.h"
#include "core/Startup.h"
#include "core/StartupShell.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "shell/HomePage.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "story/StoryTools.h"

#include <QDateTime>

namespace vellane {

void Startup::buildAccountPages() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    play_->tutorials = &play_->make<shell::Tutorials>(
        sh, shell::TutorialServices{.database = services_->database,
                                    .rest = *services_->rest,
                                    .currentUser = [&accounts] { return accounts.session.currentUser; },
                                    .now = [] { return QDateTime::currentMSecsSinceEpoch(); }});
    auto& tutorials = *play_->tutorials;
    // The pages built before this step learn of the tutorials now.
    shellParts_->home->firstVisitTutor = [&tutorials] { return tutorials.showFirstTime("home page"); };
    shellParts_->home->homeTutorOn = [&tutorials] { return tutorials.homeTutorOn(); };
    auto& story = shellParts_->story->services();
    story.tutorSeen = [&tutorials](const QString& page) { return tutorials.seen(page); };
    story.runTutorial = [&tutorials](const QString& page) { tutorials.showFirstTime(page); };
}

}  // namespace vellane
