// The running display of names, towns and hooks: the newest entry on the
// start line, older ones above it, each fainter, and a tap on any of them
// makes it again as the newest.

#include "story/StoryTools.h"

#include "FWS/StoryIdeaLists.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"
#include "story/rules/StoryEntry.h"

#include <QtMath>

namespace vellane::story {

using stage::EventType;
using stage::Handler;

namespace {

constexpr double txtStartY = 325;
constexpr double slideSeconds = 0.25;
constexpr double baseRandoTxtSize = 21;

struct EntryLook {
    double fade;
    double size;
    bool twoLines;
    double height;  // 0: the clip's own
};

// fade is the alpha an entry loses for each newer one: at 0.2, a hook with three newer hooks shows
// at 0.4.
EntryLook lookOf(StoryTool tool) {
    if (tool == StoryTool::Hooks) return {.fade = 0.2, .size = 16, .twoLines = true, .height = 75};
    return {.fade = 0.1, .size = baseRandoTxtSize, .twoLines = false, .height = 0};
}

// How many newer entries push an entry off the screen: 10 for names and
// towns, 5 for hooks.
int agesShown(StoryTool tool) {
    // Rounding rather than truncating keeps a quotient that lands just under a whole number from
    // losing an age.
    return qRound(1 / lookOf(tool).fade);
}

// What an entry on screen carries: its entry text and its number of newer entries.
struct EntryData {
    // The text as it stands in the running list, split marks included, not the text displayed: a
    // tap takes it apart into its parts again.
    QString entry;
    int age = 0;
};

void sizeText(const stage::TextFieldPtr& field, double size) {
    auto format = field->format();
    format.size = size;
    field->setFormat(format);
}

}  // namespace

// Stats has no list of texts; it would get the names list here, while its blocks live in
// statsList.
QStringList& StoryTools::listOf(StoryTool tool) {
    switch (tool) {
        case StoryTool::Towns:
            return townsList;
        case StoryTool::Hooks:
            return hooksList;
        default:
            return namesList;
    }
}

QString StoryTools::generate(StoryTool tool, bool lockable) {
    switch (tool) {
        case StoryTool::Towns:
            return getTownName(towns, random_, lockable);
        case StoryTool::Hooks:
            return runAdventureHook(hooks, fws::storyPluralTables(), random_, lockable);
        default:
            return getTheName(names, random_, lockable);
    }
}

// Builds a clip but neither places nor wires it: the caller sets alpha and y, adds it to the page
// and then calls setUpEntry. The name "rand" is what getRanTxt later finds the entries by among
// the page's children.
stage::ClipPtr StoryTools::makeEntry(StoryTool tool, const QString& text, int age) {
    const EntryLook look = lookOf(tool);
    auto entry = stage::ClipLibrary::make("VariableTxt");
    entry->setName("rand");
    entry->setX(50);
    auto field = entry->field("txt");
    field->setBoxSize(380, look.height > 0 ? look.height : field->boxHeight());
    if (look.twoLines) {
        field->setMultiline(true);
        field->setWordWrap(true);
    }
    sizeText(field, look.size);
    field->setText(text);
    entry->data<EntryData>() = {.entry = text, .age = age};
    return entry;
}

// Needs the EntryData that makeEntry stored, since the displayed text is worked out from it and
// not from the field.
void StoryTools::setUpEntry(StoryTool tool, const stage::ClipPtr& entry, bool makeCurrentTokenName) {
    auto field = entry->field("txt");
    // Generated text keeps its own words (a "tap" in a hook is no button);
    // the face follows the options, and a wide desktop layout folds a
    // hook's line break into a blank, as it does every text's.
    shell_.context().formatTxt(field);
    const QString text = entry->data<EntryData>().entry;
    QString shown = tool == StoryTool::Hooks ? shownHookText(text) : shownText(text);
    if (const auto wording = shell_.context().wording(); wording.desktop && wording.widescreen)
        shown.replace(u'\r', u' ');
    field->setText(shown);
    // Set after the formatting above, so that the tool's own size holds whatever size that left.
    sizeText(field, lookOf(tool).size);
    auto hit = entry->child("hit");
    hit->setPosition(field->x(), field->y());
    hit->setWidth(field->boxWidth());
    hit->setHeight(field->boxHeight());
    // Takes the text as displayed, without going back to the stored entry. Towns and hooks leave
    // the current token name alone.
    if (tool == StoryTool::Names && makeCurrentTokenName) currentTokenName = field->text();
    // The handler belongs to this same clip, so it holds the clip weakly; a strong pointer could
    // keep the clip alive through its own listener.
    std::weak_ptr<stage::Clip> weak = entry;
    shell_.context().registry.addEL(entry, EventType::Click, Handler([this, tool, weak] {
                                        if (auto e = weak.lock())
                                            clicktxtmc(tool, e->data<EntryData>().entry);
                                    }),
                                    "clicktxtmc");
}

// Adds one entry as the newest: ages and lifts the older ones, slides the new one in, and records
// it. The blocker set here stays until the new entry's slide completes.
void StoryTools::getRanTxt(StoryTool tool, const QString& str) {
    const EntryLook look = lookOf(tool);
    auto page = content();
    shell_.blockers().hitBlockersOn("getRanTxt");
    for (const auto& child : page->children()) {
        auto older = std::dynamic_pointer_cast<stage::Clip>(child);
        if (!older || older->name() != "rand") continue;
        // Alpha is worked out from the age and not from the present alpha, so rounding does not
        // add up: a name of age 3 goes to 0.7, a hook of age 5 to 0.
        const int age = ++older->data<EntryData>().age;
        // The target is counted from the y of this moment, so a second lift begun in mid-slide
        // would end off the regular spacing. A hook rises by 75, from 325 to 250 on its first
        // lift.
        stage::tween(older,
                     {{stage::TweenProperty::Y, older->y() - older->field("txt")->boxHeight()},
                      {stage::TweenProperty::Alpha, std::max(0.0, 1 - age * look.fade)}},
                     {.seconds = slideSeconds, .ease = stage::Ease::SineIn});
    }
    const QString text = look.twoLines ? splitIntoTwoLines(str) : str;
    auto entry = makeEntry(tool, text, 0);
    const double height = entry->field("txt")->boxHeight();
    entry->setAlpha(0);
    // Starts invisible one box height below the start line, a hook at 400, and rises to 325 in
    // step with the older entries.
    entry->setY(txtStartY + height);
    // Added only after the loop over the children, which would otherwise age the new entry as
    // well.
    page->addChild(entry);
    std::weak_ptr<stage::Clip> weakPage = page;
    const int shown = agesShown(tool);
    stage::tween(
        entry, {{stage::TweenProperty::Alpha, 1}, {stage::TweenProperty::Y, txtStartY}},
        {.seconds = slideSeconds, .ease = stage::Ease::SineIn, .onComplete = [this, weakPage, shown] {
             if (auto p = weakPage.lock()) {
                 // Collected first and killed afterwards, because removing children during the
                 // walk would disturb the list being walked.
                 std::vector<stage::DisplayObjectPtr> gone;
                 for (const auto& child : p->children())
                     if (auto e = std::dynamic_pointer_cast<stage::Clip>(child);
                         e && e->name() == "rand" && e->data<EntryData>().age >= shown)
                         gone.push_back(e);
                 for (const auto& e : gone) shell_.context().registry.killChild(e);
             }
             // Stands outside the page check, so the blocker is released even if the page has gone
             // by now.
             shell_.blockers().hitBlockersOff("getRanTxt");
         }});
    setUpEntry(tool, entry, true);
    // The newest entry is the last in the list, an order that setEstablished relies on. A hook is
    // stored with its line break.
    listOf(tool).append(text);
}

// Redraws the running display from the list when there are entries already, without sliding and
// without adding to the list. With 12 names, list[11] stands on the start line at full alpha and
// list[2], of age 9, is the last one drawn, at alpha 0.1.
void StoryTools::setEstablished(StoryTool tool) {
    const EntryLook look = lookOf(tool);
    auto page = content();
    const QStringList& list = listOf(tool);
    const int shown = std::min<int>(agesShown(tool), static_cast<int>(list.size()));
    for (int i = 0; i < shown; ++i) {
        auto entry = makeEntry(tool, list[list.size() - 1 - i], i);
        entry->setAlpha(1 - look.fade * i);
        entry->setY(txtStartY - i * entry->field("txt")->boxHeight());
        page->addChild(entry);
        // Only the newest entry may set the current token name; otherwise the oldest one drawn
        // would win.
        setUpEntry(tool, entry, i == 0);
    }
}

// Goes back from a stored entry to its parts, has the generator make the text again from them, and
// shows the result as a new entry. The tapped entry stays where it is in the list, so the list
// then holds both. For hooks this also makes the tapped parts the current ones in the state.
void StoryTools::clicktxtmc(StoryTool tool, const QString& entry) {
    QString again;
    switch (tool) {
        case StoryTool::Names:
            again = getTheName(names, NameParts::fromEntry(entry));
            break;
        case StoryTool::Towns: {
            const QStringList parts = entryParts(entry);
            // value() gives an empty string for a part that the entry lacks.
            again = getTownName(towns, parts.value(0), parts.value(1));
            break;
        }
        case StoryTool::Hooks:
            again = runAdventureHook(hooks, fws::storyPluralTables(), HookParts::fromEntry(entry));
            break;
        case StoryTool::Stats:
            return;
    }
    getRanTxt(tool, again);
}

}  // namespace vellane::story
