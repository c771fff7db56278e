#pragma once

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "platform/stage/Clip.h"
#include "shell/tutorials/TutorTable.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace vellane::net {
class RestClient;
}
namespace vellane::storage {
class Database;
}

namespace vellane::shell {

class Shell;

struct TutorialServices {
    storage::Database& database;
    net::RestClient& rest;
    std::function<std::int64_t()> currentUser;
    std::function<std::int64_t()> now;
    // Filled by the chat and the overview map when they are built.
    std::function<bool()> chatOn;
    std::function<bool()> onOverviewMap;

    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "TutorialServices", chatOn, onOverviewMap);
    }
};

// First-visit tutorials: a picture with callouts laid over a page, shown
// the first time an account visits it and again from the Help icon; a tap
// dismisses it, and a first visit's dismissal is recorded at the service
// and then in the user database.
class Tutorials {
public:
    Tutorials(Shell& shell, TutorialServices services);
    ~Tutorials();
    Tutorials(const Tutorials&) = delete;
    Tutorials& operator=(const Tutorials&) = delete;

    TutorialServices& services() { return services_; }

    // A page's set-up calls this with its record key ("home page",
    // "token page", "map room", "map options", "map actual", "game actual",
    // "tilesets page", "roommaker", "game room", "game options", "chat",
    // "diceSets", "overview map", "storytools", "st-name", ...). Shows the
    // tutorial when the account has not seen it; true when it did.
    bool showFirstTime(const QString& recordKey);
    bool seen(const QString& recordKey) const;

    // The Help icon: the tutorial of the page shown (or of the chat or the
    // overview map over it), not recorded. Nothing on a page without one.
    void clickHelp();
    // Shows the tutorial of a help key ("roommaker" for the strip's one).
    void show(const QString& helpKey);
    // Dismisses the tutorial shown, as a tap on it does.
    void killTutor();

    const stage::ClipPtr& currentTutor() const { return currentTutor_; }
    bool tutorOn() const { return tutorOn_; }
    bool homeTutorOn() const { return homeTutorOn_; }
    // The record key of a first-visit tutorial shown; empty for one from Help.
    const QString& firstTimeTutor() const { return firstTimeTutor_; }

    static constexpr double tutorAlpha = 1;  // a tutorial's sheets are opaque; its ground dims by itself
    static constexpr double settutorgap = 25;

private:
    void addSingleTutor(const stage::ClipPtr& tutor, const TutorEntry& entry);
    // The x, in stage units, that the notes are centred on.
    double notesMiddle(const TutorEntry& entry) const;
    void pin(const stage::ClipPtr& tutor, const TutorPin& pin) const;
    void insert(const stage::ClipPtr& tutor, TutorPlace place);
    void barsTakeInput(bool on);
    void record(const QString& recordKey, std::int64_t at);

    Shell& shell_;
    TutorialServices services_;
    stage::ClipPtr currentTutor_;
    stage::ClipPtr fading_;
    QString firstTimeTutor_;
    bool tutorOn_ = false;
    bool homeTutorOn_ = false;
    core::Connection backPressed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::shell
