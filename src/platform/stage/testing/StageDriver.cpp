/*
 * Turns the steps of a test into the pointer, key and wheel calls a Stage receives, and throws
 * DriverError when a step cannot be done. Names are resolved to an object first; pressPoint then
 * picks a spot where hit testing reaches that object, and the stage gets its events there. The
 * gesture and key steps end by flushing the virtual clock, while drag and advance also move it by
 * a given time. Typing uses the same tap to gain the focus before it sends keys.
 */
#include "StageDriver.h"

#include "../KeyCodes.h"
#include "../TextField.h"

#include <QFileInfo>
#include <QLineF>

#include <optional>

namespace vellane::stage::testing {

namespace {

// Cuts at each ">" and keeps empty parts, so "a>b" gives two parts, "a>" gives "a" and "", and an
// empty path gives one empty part.
std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto gt = path.find('>', start);
        parts.emplace_back(
            path.substr(start, gt == std::string_view::npos ? std::string_view::npos : gt - start));
        if (gt == std::string_view::npos) break;
        start = gt + 1;
    }
    return parts;
}

// The first object of that name in paint order from the top, preferring
// one that shows.
DisplayObjectPtr search(const Clip& clip, std::string_view name, bool showingOnly) {
    // A clip is tested before its own descendants, and its whole subtree before the next sibling
    // below it.
    const auto& children = clip.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& c = *it;
        // Skipping a hidden clip skips its subtree too, so an object that is itself visible inside
        // a hidden page is passed over in this pass.
        if (showingOnly && (!c->visible() || !clip.childOnFrame(*c))) continue;
        if (c->name() == name) return c;
        if (auto* sub = dynamic_cast<const Clip*>(c.get()))
            if (auto found = search(*sub, name, showingOnly)) return found;
    }
    return nullptr;
}

// One hidden or off-frame ancestor is enough for false. The topmost object has no parent, so only
// its own visibility counts.
bool shows(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent()) {
        if (!p->visible()) return false;
        if (p->parent() && !p->parent()->childOnFrame(*p)) return false;
    }
    return true;
}

std::string describe(const DisplayObjectPtr& o) {
    return o ? "\"" + o->path() + "\"" : "the bare stage";
}

}  // namespace

// The clock is installed before restartFrames, so that the frames start again with the virtual
// clock as the current one.
StageDriver::StageDriver(Stage& stage) : stage_(stage), clock_(ownClock_) {
    installed_.emplace(clock_);
    stage_.restartFrames();
}

// Here installed_ stays empty: the test must have made the shared clock current before it builds
// the driver, as restartFrames is called at once.
StageDriver::StageDriver(Stage& stage, VirtualClock& shared) : stage_(stage), clock_(shared) {
    stage_.restartFrames();
}

// Members go in reverse order of declaration, so installed_ ends while ownClock_, which it refers
// to, still exists.
StageDriver::~StageDriver() = default;

DisplayObjectPtr StageDriver::find(std::string_view nameOrPath) const {
    const Clip& root = *stage_.root();
    DisplayObjectPtr found;
    if (nameOrPath.find('>') != std::string_view::npos) {
        auto parts = split(nameOrPath);
        // The root's own name may lead the path: under a root named "main", "main>home>ok" is
        // looked up as "home>ok".
        if (!parts.empty() && parts.front() == root.name()) parts.erase(parts.begin());
        DisplayObjectPtr at = stage_.root();
        for (const auto& part : parts) {
            auto clip = std::dynamic_pointer_cast<Clip>(at);
            // A part below something that is no Clip, such as a text field, ends the walk with
            // nothing found.
            at = clip ? clip->find(part) : nullptr;
            if (!at) break;
        }
        found = at;
    } else {
        found = search(root, nameOrPath, true);
        // The second pass takes hidden objects as well, so that a later press can report "is
        // hidden" instead of a missing name.
        if (!found) found = search(root, nameOrPath, false);
    }
    if (!found) throw DriverError("nothing named \"" + std::string(nameOrPath) + "\" is on the stage");
    return found;
}

// True for a hidden object too, since find falls back to those.
bool StageDriver::exists(std::string_view nameOrPath) const {
    try {
        find(nameOrPath);
        return true;
    } catch (const DriverError&) {
        return false;
    }
}

// Whether a press at p lands on the object or on something that passes it on.
static bool reachesAt(const Stage& stage, const DisplayObjectPtr& object, QPointF p,
                      DisplayObjectPtr* hitOut) {
    const DisplayObjectPtr hit = stage.hitTest(p);
    if (hitOut) *hitOut = hit;
    const auto* clip = dynamic_cast<const Clip*>(object.get());
    // Three hits count: the object itself, something inside it, or a clip around it whose
    // mouseChildren is off. A label in such a button is reached when the hit is the button.
    return hit &&
           (hit == object || (clip && clip->contains(*hit)) ||
            // an ancestor that takes its subtree's hits
            (dynamic_cast<const Clip*>(hit.get()) && static_cast<const Clip*>(hit.get())->contains(*object) &&
             !static_cast<const Clip*>(hit.get())->mouseChildren()));
}

QPointF StageDriver::pressPoint(const DisplayObjectPtr& object, QPointF offset) const {
    if (object->stage() != &stage_) throw DriverError(describe(object) + " is not on the stage");
    if (!shows(*object)) throw DriverError(describe(object) + " is hidden");
    // Only the part inside the window counts: an object spanning x from -40 to 60 is cut to 0 to
    // 60 and pressed at x 30.
    const QRectF onStage = object->bounds(nullptr) & QRectF(QPointF(0, 0), QSizeF(stage_.size()));
    if (onStage.isEmpty()) throw DriverError(describe(object) + " lies outside the window");
    const QPointF p = onStage.center() + offset;
    DisplayObjectPtr hit;
    if (reachesAt(stage_, object, p, &hit)) return p;
    // The middle of what shows need not be where the object takes presses
    // (art wider than its hit area, half of it off the window): a user
    // presses where it answers, so look for such a point, nearest the middle.
    if (offset.isNull()) {
        // Tries 17 by 17 points at the middles of equal cells; across a width of 170 they stand at
        // 5, 15 and so on to 165. An offset the caller asked for is never moved to another point.
        constexpr int steps = 16;
        std::optional<QPointF> best;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j) {
                const QPointF q(onStage.left() + onStage.width() * (i + 0.5) / (steps + 1),
                                onStage.top() + onStage.height() * (j + 0.5) / (steps + 1));
                if (!reachesAt(stage_, object, q, nullptr)) continue;
                if (!best || QLineF(q, p).length() < QLineF(*best, p).length()) best = q;
            }
        if (best) return *best;
    }
    // With nothing hit and the mouse disabled the object itself is the cause; otherwise the
    // message names what was hit, or the bare stage.
    if (!hit && !object->mouseEnabled()) throw DriverError(describe(object) + " takes no input");
    throw DriverError(describe(object) + " is covered by " + describe(hit));
}

void StageDriver::tap(std::string_view nameOrPath, QPointF offset) {
    tap(find(nameOrPath), offset);
}

void StageDriver::tap(const DisplayObjectPtr& object, QPointF offset) {
    // May throw, and does so before the stage has received any event.
    const QPointF p = pressPoint(object, offset);
    stage_.pointerMove(p);
    stage_.pointerDown(p);
    stage_.pointerUp(p);
    clock_.flush();
}

void StageDriver::drag(std::string_view nameOrPath, QPointF by, int steps, double msPerStep) {
    drag(find(nameOrPath), by, steps, msPerStep);
}

void StageDriver::drag(const DisplayObjectPtr& object, QPointF by, int steps, double msPerStep) {
    const QPointF from = pressPoint(object);
    stage_.pointerMove(from);
    stage_.pointerDown(from);
    // At least one move is made, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // Time passes before each move, so what falls due runs between them. Moving by 100 in 4
        // steps of 5 ms puts the pointer at 25, 50, 75 and 100 over 20 ms.
        clock_.advance(msPerStep);
        stage_.pointerMove(from + by * (static_cast<double>(i) / steps));
    }
    stage_.pointerUp(from + by);
    clock_.flush();
}

void StageDriver::type(std::string_view fieldNameOrPath, const QString& text) {
    type(find(fieldNameOrPath), text);
}

void StageDriver::type(const DisplayObjectPtr& object, const QString& text) {
    if (!std::dynamic_pointer_cast<TextField>(object))
        throw DriverError(describe(object) + " is not a text field");
    if (stage_.focus() != object) tap(object);
    // Keys go to the stage and not to a field, so without this check the text could land in
    // whatever holds the focus.
    if (stage_.focus() != object) throw DriverError(describe(object) + " did not take the focus");
    for (QChar c : text) {
        if (c == u'\n') {
            key(key::Enter, key::Enter);
            continue;
        }
        // Letters up to Z are passed as Qt key constants: "b" is upper-cased, lies 1 past "A" and
        // becomes Key_A + 1. Other characters, accented letters included, are passed by their own
        // code.
        const int qtKey = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        const KeyCodes codes = translateKey(
            c.isLetter() && c.toUpper().unicode() <= 'Z' ? qtKey : c.unicode(), QString(c), false);
        // Shift is derived from upper case alone, so "B" carries it and "!" does not.
        const Modifiers m{.shift = c.isUpper()};
        stage_.keyDown(codes.keyCode, codes.charCode, QString(c), m);
        stage_.keyUp(codes.keyCode, codes.charCode, m);
    }
    clock_.flush();
}

void StageDriver::key(std::uint32_t keyCode, std::uint32_t charCode, Modifiers m) {
    // Control codes and 127 go out with an empty text; a charCode of 65 goes out with "A".
    stage_.keyDown(keyCode, charCode,
                   charCode >= 32 && charCode != 127 ? QString(QChar(charCode)) : QString(), m);
    stage_.keyUp(keyCode, charCode, m);
    clock_.flush();
}

void StageDriver::wheel(std::string_view nameOrPath, int lines) {
    const QPointF p = pressPoint(find(nameOrPath));
    // The pointer is moved there first, so that the stage's pointer and the wheel event agree on
    // the place.
    stage_.pointerMove(p);
    stage_.wheel(p, lines);
    clock_.flush();
}

void StageDriver::advance(double ms) {
    clock_.advance(ms);
}

QImage StageDriver::screenshot() {
    return stage_.snapshot();
}

void StageDriver::saveScreenshot(const QString& path) {
    // The format is named outright, so the file is PNG whatever ending the path has.
    if (!screenshot().save(path, "PNG"))
        throw DriverError("cannot write the screenshot " + path.toStdString());
}

}  // namespace vellane::stage::testing
