/*
 * Shows a tutorial clip over the application, dismisses it on a click or the back key, and records
 * a first visit once the clip has faded out. showFirstTime() and clickHelp() both lead to show(),
 * which builds the clip and passes it to addSingleTutor() for placing and fading in. A clip is
 * held in fading_ until it is fully shown and in currentTutor_ after that, and killTutor() acts on
 * the second alone. firstTimeTutor_ carries the record key from the showing to the dismissal.
 */
#include "shell/tutorials/Tutorials.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"
#include "storage/Database.h"

#include <QJsonObject>

namespace vellane::shell {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;
using storage::Db;

namespace {
constexpr double r = core::Layout::appResizer;
constexpr double fadeSeconds = Pages::pageFadeInTime / 24;

// The fixed texts of a tutorial in the device's wording; fields that take
// input are left alone.
void wordFixedTexts(const stage::ClipPtr& clip, const ShellContext& ctx) {
    for (const auto& child : clip->children()) {
        if (auto field = std::dynamic_pointer_cast<stage::TextField>(child)) {
            if (field->type() != stage::TextField::Type::Input) field->setText(ctx.words(field->text()));
        } else if (auto inner = std::dynamic_pointer_cast<stage::Clip>(child)) {
            wordFixedTexts(inner, ctx);
        }
    }
}
}  // namespace

Tutorials::Tutorials(Shell& shell, TutorialServices services)
    : shell_(shell), services_(std::move(services)) {
    // The back key dismisses a tutorial before it goes anywhere.
    backPressed_ = shell_.back.pressed.connect([this] { killTutor(); });
    shell_.back.tutorOn = [this] { return tutorOn_; };
}

// Both handlers capture this, so they are taken back here. Tweens and replies still under way hold
// a weak pointer to alive_, which expires with the object.
Tutorials::~Tutorials() {
    backPressed_.disconnect();
    shell_.back.tutorOn = nullptr;
}

bool Tutorials::seen(const QString& recordKey) const {
    // With no user database open a tutorial counts as seen, so showFirstTime() shows nothing.
    if (!services_.database.userOpen()) return true;
    const auto rows =
        services_.database.callDB(Db::User, "tutors", "page", {"WHERE page = ? LIMIT 1", {recordKey}});
    return !rows.empty();
}

bool Tutorials::showFirstTime(const QString& recordKey) {
    const QString helpKey = helpKeyForRecord(recordKey);
    if (helpKey.isEmpty() || seen(recordKey)) return false;
    show(helpKey);
    // The record key is kept, not the help key: "token page" shows the "pc token page" tutorial
    // but is recorded as "token page".
    firstTimeTutor_ = recordKey;
    return true;
}

void Tutorials::clickHelp() {
    auto& ctx = shell_.context();
    if (!ctx.layout.widescreenAspect) shell_.rightBar().rightBarClose();
    // The help table goes by the page's key text, and by two keys of overlays.
    QString key = pageText(shell_.pages().currentPg());
    if (core::callHook(services_.chatOn))
        key = "chat";
    else if (core::callHook(services_.onOverviewMap))
        key = "overview map";
    if (!helpDict().count(key)) return;
    show(key);
    // A tutorial asked for by hand is no first visit; the empty key makes killTutor() skip the
    // recording.
    firstTimeTutor_.clear();
}

void Tutorials::show(const QString& helpKey) {
    const auto& table = helpDict();
    const auto found = table.find(helpKey);
    // An unknown key gives an empty entry, which ends the method at the next check. The branches
    // mix a reference with a temporary, so the result is a temporary copy that this reference
    // keeps alive until show() returns; callbacks must not hold on to it.
    const TutorEntry& entry = helpKey == "roommaker" ? roommakerTutor()
                              : found == table.end() ? TutorEntry{}
                                                     : found->second;
    if (entry.clip.isEmpty()) return;
    // One tutorial at a time: one shown goes without being recorded.
    if (currentTutor_ || fading_) {
        // The old tutorial may have shut the bars off, and it is removed here without the
        // killTutor() call that would open them again.
        barsTakeInput(true);
        for (auto* old : {&currentTutor_, &fading_})
            if (*old) shell_.context().registry.killChild(*old);
        currentTutor_.reset();
        fading_.reset();
    }
    auto tutor = stage::ClipLibrary::make(entry.clip.toStdString());
    tutor->setName("tutor");
    wordFixedTexts(tutor, shell_.context());
    if (!entry.tokenName.isEmpty())
        if (auto name = tutor->find("tokenName"))
            std::static_pointer_cast<stage::Clip>(name)->field("txt")->setText(entry.tokenName);
    if (entry.emptyRbSamples)
        if (auto rb = tutor->find("handdrawn_rb"))
            for (const auto& child : std::static_pointer_cast<stage::Clip>(rb)->children())
                if (child->name().starts_with("rb_"))
                    std::static_pointer_cast<stage::Clip>(child)->field("rbTxt")->setText({});
    homeTutorOn_ = entry.homeTutor;
    addSingleTutor(tutor, entry);
}

void Tutorials::addSingleTutor(const stage::ClipPtr& tutor, const TutorEntry& entry) {
    auto& ctx = shell_.context();
    const auto& l = ctx.layout;
    ctx.fixTextFields(tutor);
    // Positions inside the clip are stage lengths divided by r, since this scale multiplies them
    // again: with r at 2, an edge at 300 is set as 150.
    tutor->setScale(r);
    tutor->setBlendMode(stage::BlendMode::Layer);
    // The notes stand in the middle of the area, whatever its shape, or of
    // the room left of the right bar's tab where the bar stands open.
    if (auto notes = tutor->find("notes"))
        notes->setPosition(notesMiddle(entry) / r - core::Layout::baseAppWidth / 2.0,
                           l.centerAlignV() / r - core::Layout::baseAppHeight / 2.0);
    if (auto ground = tutor->find("ground")) {
        ground->setPosition(l.leftAlign() / r, l.topAlign() / r);
        ground->setWidth(l.appWidth / r);
        ground->setHeight(l.appHeight / r);
    }
    for (const auto& p : entry.pins) pin(tutor, p);
    insert(tutor, entry.place);
    if (entry.place == TutorPlace::AboveChat && !l.widescreenAspect) shell_.rightBar().rightBarClose();
    if (entry.place == TutorPlace::AboveChat && l.widescreenAspect)
        if (auto cycle = tutor->find("cycleChat")) cycle->setX(cycle->x() + 39);

    // While this is true the back key stops after its signal. currentTutor_ is empty during the
    // fade-in, so the killTutor() behind that signal does nothing and the fade runs to its end.
    tutorOn_ = true;
    tutor->setAlpha(0);
    fading_ = tutor;
    std::weak_ptr<bool> alive = alive_;
    stage::tween(tutor, {{TweenProperty::Alpha, tutorAlpha}},
                 {.seconds = fadeSeconds, .ease = stage::Ease::SineOut, .onComplete = [this, alive, tutor] {
                      // A later show() may have replaced this clip during the fade, and its late
                      // completion must not make it current or shut off the bars. alive is tested
                      // first, since fading_ is a member.
                      if (alive.expired() || fading_ != tutor) return;
                      fading_.reset();
                      shell_.context().registry.addEL(tutor, EventType::Click,
                                                      Handler(this, &Tutorials::killTutor), "killTutor");
                      currentTutor_ = tutor;
                      barsTakeInput(false);
                      tutorOn_ = false;
                  }});
}

double Tutorials::notesMiddle(const TutorEntry& entry) const {
    const auto& l = shell_.context().layout;
    // On a narrow screen the home page keeps the bar open beside its
    // tutorial (it opens it once its set-up, which shows the tutorial, ran).
    if (l.widescreenAspect || !entry.homeTutor) return l.centerAlignH();
    auto& bar = shell_.rightBar();
    // The open position is used because the bar may still be closed at this moment. With the left
    // edge plus gap at 20, the right edge at 800 and the tab at 600, the middle is (20 + 600) / 2
    // = 310.
    const double tabLeft = bar.rbOpenPos() + bar.clip()->child("rbMain")->x();
    return (l.leftAlign() + settutorgap * r + std::min(l.rightAlign(), tabLeft)) / 2;
}

void Tutorials::pin(const stage::ClipPtr& tutor, const TutorPin& p) const {
    auto callout = tutor->find(p.child.toStdString());
    if (!callout) return;
    const auto& l = shell_.context().layout;
    // Each edge sets one coordinate and leaves the other as the clip has it.
    switch (p.edge) {
        case Edge::Right: {
            double x = l.rightAlign() / r - settutorgap;
            // Over a map in widescreen the bar stands open beside the callout.
            if (l.widescreenAspect && shell_.pages().onMap()) x -= shell_.rightBar().clip()->width() / 2 / r;
            callout->setX(x);
            break;
        }
        case Edge::Left:
            callout->setX(l.leftAlign() / r + settutorgap);
            break;
        case Edge::Top:
            callout->setY(l.topAlign() / r + settutorgap);
            break;
        case Edge::Bottom:
            callout->setY(l.bottomAlign() / r - settutorgap);
            break;
    }
}

void Tutorials::insert(const stage::ClipPtr& tutor, TutorPlace place) {
    auto& layers = shell_.context().layers;
    auto& app = *layers.app;
    switch (place) {
        case TutorPlace::AboveChat:
            app.addChildAt(tutor, app.childIndex(*layers.chatHolder) + 1);
            return;
        case TutorPlace::AboveOverviewMap:
            // With no overview map open, the tutorial goes under the toolbar like the default
            // place.
            if (auto overview = app.find("overviewMap")) {
                app.addChildAt(tutor, app.childIndex(*overview) + 1);
                return;
            }
            break;
        case TutorPlace::BelowRightBar:
            // Taking the right bar's own index moves the bar up by one, so the tutorial lies
            // directly beneath it.
            app.addChildAt(tutor, app.childIndex(*layers.rightBar));
            return;
        case TutorPlace::BelowToolbar:
            break;
    }
    app.addChildAt(tutor, app.childIndex(*layers.toolbar));
}

void Tutorials::barsTakeInput(bool on) {
    auto& layers = shell_.context().layers;
    for (const auto& layer : {layers.rightBar, layers.bottomBar, layers.toolbar}) {
        layer->setMouseEnabled(on);
        layer->setMouseChildren(on);
    }
}

void Tutorials::killTutor() {
    auto tutor = currentTutor_;
    if (!tutor) return;
    homeTutorOn_ = false;
    auto& ctx = shell_.context();
    // Without this, another click during the fade-out would start it again.
    ctx.registry.removeEL(tutor, EventType::Click, Handler(this, &Tutorials::killTutor));
    barsTakeInput(true);
    // Taking the key out here keeps a second call during the fade-out from recording the visit
    // twice.
    const QString key = std::exchange(firstTimeTutor_, {});
    std::weak_ptr<bool> alive = alive_;
    stage::tween(
        tutor, {{TweenProperty::Alpha, 0}},
        {.seconds = fadeSeconds, .ease = stage::Ease::SineOut, .onComplete = [this, alive, tutor, key] {
             if (alive.expired()) return;
             shell_.context().registry.killChild(tutor);
             if (currentTutor_ == tutor) currentTutor_.reset();
             tutorOn_ = false;
             if (!key.isEmpty()) record(key, services_.now());
         }});
}

void Tutorials::record(const QString& recordKey, std::int64_t at) {
    const auto account = services_.currentUser();
    if (account == 0) return;
    std::weak_ptr<bool> alive = alive_;
    services_.rest.restAPI(
        {.method = net::Post,
         .page = net::RestPath("accounts") / QString::number(account) / "tutorials",
         .success =
             [this, alive, recordKey, account, at](const net::RestReply&) {
                 // Another account may have signed in meanwhile.
                 if (alive.expired() || services_.currentUser() != account || !services_.database.userOpen())
                     return;
                 // The local row is written after the service has accepted the record, so until
                 // then seen() stays false and the tutorial can come up again. The time stored is
                 // when the fade-out ended, not when the reply came.
                 services_.database.insertIfNotDB(Db::User, at, "tutors", {"page", "lastModified"},
                                                  {recordKey, static_cast<long long>(at)},
                                                  {"WHERE page = ?", {recordKey}});
             },
         .body = QJsonObject{{"pageName", recordKey}},
         .loadingOverlay = false,
         .tag = "killTutor"});
}

}  // namespace vellane::shell
