/*
 * Finds objects on a stage by name, by chain of names or by nearby text, and reads back what shows
 * there or what was saved in a person's database. Name searches prefer later children, which lie
 * on top. A failed lookup throws DriverError; exists() turns that into false, and textOf() and
 * showing() ask it first so that a missing object is an ordinary answer.
 */
#include "Table.h"

namespace journey {

namespace {

// One hidden, fully transparent or off-frame ancestor is enough to hide the object. Being covered
// by something else does not count.
bool showsOnScreen(const stage::DisplayObject& o) {
    for (const stage::DisplayObject* p = &o; p; p = p->parent()) {
        if (!p->visible() || p->alpha() <= 0) return false;
        if (p->parent() && !p->parent()->childOnFrame(*p)) return false;
    }
    return true;
}

void collectTexts(const stage::Clip& clip, QStringList& out) {
    const auto& children = clip.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        // Skips whole hidden branches early; alpha is left to showsOnScreen(), which checks it up
        // the entire parent chain.
        if (!child->visible() || !clip.childOnFrame(*child)) continue;
        if (auto* field = dynamic_cast<const stage::TextField*>(child.get())) {
            if (!field->text().trimmed().isEmpty() && showsOnScreen(*field)) out << field->text();
        } else if (auto* sub = dynamic_cast<const stage::Clip*>(child.get())) {
            collectTexts(*sub, out);
        }
    }
}

// Depth first from the top child down, so a match deep inside an upper sibling beats a direct
// child lying beneath it. The clip itself is never a match, and showingOnly does not look at
// alpha.
stage::DisplayObjectPtr below(const stage::Clip& clip, std::string_view name, bool showingOnly) {
    const auto& children = clip.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& child = *it;
        if (showingOnly && (!child->visible() || !clip.childOnFrame(*child))) continue;
        if (child->name() == name) return child;
        if (auto* sub = dynamic_cast<const stage::Clip*>(child.get()))
            if (auto found = below(*sub, name, showingOnly)) return found;
    }
    return nullptr;
}

// Needs the exact text, unlike shows(). The stage keeps ownership of the field returned.
const stage::TextField* fieldShowing(const stage::Clip& clip, const QString& text) {
    for (const auto& child : clip.children()) {
        if (!child->visible()) continue;
        if (auto* field = dynamic_cast<const stage::TextField*>(child.get())) {
            if (field->text() == text && showsOnScreen(*field)) return field;
        } else if (auto* sub = dynamic_cast<const stage::Clip*>(child.get())) {
            if (auto* found = fieldShowing(*sub, text)) return found;
        }
    }
    return nullptr;
}

}  // namespace

stage::DisplayObjectPtr Seat::besideText(const QString& text, std::string_view name) const {
    const stage::TextField* field = fieldShowing(*stage_.root(), text);
    if (!field) throw stage::testing::DriverError("no text \"" + text.toStdString() + "\" shows");
    // Widens the search one parent at a time, so a button on the title's own card wins over those
    // of other cards. If that card has none, the search goes on into its surroundings.
    for (const stage::Clip* up = field->parent(); up; up = up->parent())
        if (auto found = below(*up, name, true)) return found;
    throw stage::testing::DriverError("nothing named \"" + std::string(name) + "\" near \"" +
                                      text.toStdString() + "\"");
}

stage::DisplayObjectPtr Seat::find(std::string_view chain) const {
    std::size_t slash = chain.find('/');
    auto at = driver_.find(chain.substr(0, slash));
    while (slash != std::string_view::npos) {
        const std::size_t next = chain.find('/', slash + 1);
        // In "subPage/pgID/pgFwd" the slashes are at 7 and 12, so this takes 4 characters from 8,
        // "pgID"; the next round runs to the end and takes "pgFwd".
        const auto name = chain.substr(slash + 1, next == std::string_view::npos ? next : next - slash - 1);
        auto* clip = dynamic_cast<const stage::Clip*>(at.get());
        auto found = clip ? below(*clip, name, true) : nullptr;
        // Falls back to hidden objects, so a successful find() does not prove that the object
        // shows.
        if (!found && clip) found = below(*clip, name, false);
        if (!found)
            throw stage::testing::DriverError("nothing named \"" + std::string(name) + "\" below \"" +
                                              at->path() + "\"");
        at = found;
        slash = next;
    }
    return at;
}

bool Seat::exists(std::string_view chain) const {
    try {
        find(chain);
        return true;
    } catch (const stage::testing::DriverError&) {
        return false;
    }
}

storage::Rows Person::rows(const QString& table, const QString& columns) const {
    const QStringList files = QDir(home.path() + "/vellane/db").entryList({"*.db"}, QDir::Files);
    // No database yet, or more than one, throws rather than reading the wrong person's rows.
    if (files.size() != 1) throw std::runtime_error("not one user database on the device");
    storage::Database db;
    db.openUser(home.path() + "/vellane/db/" + files.front());
    return db.callDB(storage::Db::User, table, columns);
}

QStringList Seat::texts() const {
    QStringList out;
    collectTexts(*stage_.root(), out);
    return out;
}

bool Seat::shows(const QString& text) const {
    const QStringList all = texts();
    // Matches part of a single field; a phrase split over two fields is not found.
    return std::any_of(all.begin(), all.end(), [&](const QString& t) { return t.contains(text); });
}

// Accepts a field or a clip holding one named "txt". A missing object and an empty field both give
// an empty string, and hidden fields are read too.
QString Seat::textOf(std::string_view name) const {
    if (!exists(name)) return {};
    auto object = find(name);
    if (auto field = std::dynamic_pointer_cast<stage::TextField>(object)) return field->text();
    if (auto clip = std::dynamic_pointer_cast<stage::Clip>(object))
        if (auto field = std::dynamic_pointer_cast<stage::TextField>(clip->find("txt"))) return field->text();
    return {};
}

bool Seat::showing(std::string_view name) const {
    if (!exists(name)) return false;
    // The check is still needed after exists(), because find() may have returned a hidden object.
    return showsOnScreen(*find(name));
}

}  // namespace journey
