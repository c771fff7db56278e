// Linking the parsed files: what needs every file before it can be known.

#include "platform/stage/ClipLibraryParser.h"

#include <algorithm>

namespace vellane::stage {

namespace {

// Completes and checks the parsed classes. finish() first links each class: its base is linked
// before it, the base's children are copied in front, pending "set" lines change the merged list,
// and frame words become spans. Only then do the checks of nesting, pictures, nested classes,
// styles and masks run, because they read merged children and inherited frame counts. A fault is
// added to the diagnostics and the pass goes on. findChild() serves the set lines: it takes the
// first child of the name at each level of the path, and its pointer holds only while the child
// lists keep their size.
ChildDef* findChild(std::vector<ChildDef>& children, const QStringList& path) {
    if (path.isEmpty()) return nullptr;
    for (auto& child : children) {
        if (child.name != path.front()) continue;
        if (path.size() == 1) return &child;
        return findChild(child.children, path.mid(1));
    }
    return nullptr;
}

}  // namespace

void ClipParser::finish(const std::function<bool(const QString&)>& artExists) {
    // All classes must be linked before the first check, since a use line is checked against the
    // frame count of another class. The order of the map does not matter: link() pulls in the base
    // itself and returns at once for a class already done.
    for (auto& [name, cls] : set_.classes) {
        std::vector<QString> chain;
        link(cls, chain);
    }
    std::map<QString, int> state;
    for (const auto& [name, cls] : set_.classes) {
        std::vector<QString> chain;
        checkNesting(name, chain, state);
        checkChildren(cls, cls.children, artExists);
    }
    // In the order of the files, as a compiler reports.
    std::stable_sort(diagnostics_.begin(), diagnostics_.end(), [](const auto& a, const auto& b) {
        // Messages on the same line compare equal, and the stable sort keeps them in the order in
        // which they were found.
        return std::pair(a.pos.file, a.pos.line) < std::pair(b.pos.file, b.pos.line);
    });
}

void ClipParser::link(ClassDef& cls, std::vector<QString>& chain) {
    if (cls.linked) return;
    // The chain holds the classes whose linking is still under way. With A : B and B : A it is A,
    // B when A comes round again; clearing the base ends the recursion there.
    if (std::find(chain.begin(), chain.end(), cls.name) != chain.end()) {
        error(cls.pos, QStringLiteral("clip %1 is built on itself").arg(cls.name));
        cls.base.clear();
    }
    chain.push_back(cls.name);
    if (!cls.base.isEmpty()) {
        auto base = set_.classes.find(cls.base);
        if (base == set_.classes.end()) {
            error(cls.pos,
                  QStringLiteral("clip %1 is built on %2, which is no clip").arg(cls.name, cls.base));
        } else {
            link(base->second, chain);
            // A copy, so that the set lines and frame spans of this class do not reach the base or
            // other classes built on it.
            std::vector<ChildDef> children = base->second.children;
            children.insert(children.end(), cls.children.begin(), cls.children.end());
            cls.children = std::move(children);
            // An empty list means that the class had no frames line. "frames 3" leaves three empty
            // labels, so it counts as the class's own and nothing is inherited.
            if (cls.frameLabels.isEmpty()) {
                cls.frameLabels = base->second.frameLabels;
                cls.frameCount = base->second.frameCount;
            }
        }
    }
    cls.linked = true;  // before the sets, so that a fault there cannot loop
    // Sets come after the merge so that they reach inherited children, and before resolveFrames()
    // so that a changed frames= is the one resolved.
    if (auto sets = pendingSets_.find(cls.name); sets != pendingSets_.end())
        for (const PendingSet& set : sets->second) applySet(cls.name, set, cls);
    resolveFrames(cls);
}

void ClipParser::applySet(const QString& className, const PendingSet& set, ClassDef& cls) {
    ChildDef* child = findChild(cls.children, set.path.split(u'.'));
    if (!child) {
        error(set.pos, QStringLiteral("clip %1 has no child %2 to set").arg(className, set.path));
        return;
    }
    // The result can be dropped: applyAttribute() has recorded the error, and the remaining tokens
    // still apply.
    for (const Token& token : set.tokens) applyAttribute(set.pos, token, *child);
}

// A frame by number or label; 0 when the class has no such frame.
static int frameOf(const ClassDef& cls, const QString& word) {
    bool number = false;
    const int n = word.toInt(&number);
    if (number) return n >= 1 && n <= cls.frameCount ? n : 0;
    // indexOf() counts from 0 and gives -1 for an unknown word, so the first label becomes frame 1
    // and an unknown one becomes 0.
    return int(cls.frameLabels.indexOf(word)) + 1;
}

// frames=up, frames=2, frames=2-4, frames=down-off: one run of frames.
void ClipParser::resolveFrames(ClassDef& cls) {
    for (ChildDef& child : cls.children) {
        // Inherited children bring the span of the base, which may not fit here. With "frames up
        // down" in the base and "frames down up" in this class, frames=down changes from 2 to 1.
        child.frames.reset();
        if (child.frameWords.isEmpty()) continue;
        if (child.frameWords.size() > 1) {
            error(child.pos, QStringLiteral("%1 shows on one run of frames, as frames=2-3; give it one line "
                                            "for each run")
                                 .arg(child.name));
            continue;
        }
        const QString& word = child.frameWords.front();
        // The whole word is tried first, then the two sides of a single dash. With the frames up,
        // over, down, off the word "down-off" is no label, so it splits into 3 and 4; "off-down"
        // gives 4 and 3 and is refused below.
        int first = frameOf(cls, word), last = first;
        if (!first && word.count(u'-') == 1) {
            first = frameOf(cls, word.section(u'-', 0, 0));
            last = frameOf(cls, word.section(u'-', 1, 1));
        }
        if (!first || !last || first > last) {
            // Unnamed frames join to nothing but blanks, and the message then shows numbers such
            // as 1-3.
            error(child.pos, QStringLiteral("clip %1 has no frames \"%2\" (it has %3)")
                                 .arg(cls.name, word,
                                      cls.frameLabels.join(u' ').trimmed().isEmpty()
                                          ? QStringLiteral("1-%1").arg(cls.frameCount)
                                          : cls.frameLabels.join(u' ')));
            continue;
        }
        child.frames = FrameSpan{first, last};
    }
}

void ClipParser::checkChildren(const ClassDef& cls, const std::vector<ChildDef>& children,
                               const std::function<bool(const QString&)>& artExists) {
    for (const ChildDef& child : children) {
        switch (child.kind) {
            case ChildKind::Art:
                // Without an artExists function the pictures are not checked.
                if (artExists && !artExists(child.art))
                    error(child.pos, QStringLiteral("no picture %1 for %2").arg(child.art, child.name));
                break;
            case ChildKind::Use: {
                auto used = set_.classes.find(child.className);
                if (used == set_.classes.end()) {
                    error(child.pos,
                          QStringLiteral("no clip class %1 for %2").arg(child.className, child.name));
                } else if (!child.startFrame.isEmpty()) {
                    // toInt() gives 0 for a word, which lies below the first frame, so a label
                    // fails here and is looked up next.
                    const bool byNumber =
                        child.startFrame.toInt() >= 1 && child.startFrame.toInt() <= used->second.frameCount;
                    if (!byNumber && !used->second.frameLabels.contains(child.startFrame))
                        error(child.pos, QStringLiteral("clip %1 has no frame \"%2\"")
                                             .arg(child.className, child.startFrame));
                }
                break;
            }
            case ChildKind::Text:
                if (!set_.styles.count(child.text.style))
                    error(child.pos,
                          QStringLiteral("no text style %1 for %2").arg(child.text.style, child.name));
                if (child.text.maxLength < 0) error(child.pos, QStringLiteral("maxlength is not negative"));
                break;
            case ChildKind::Rect:
            case ChildKind::Group:
                break;
        }
        if (!child.mask.isEmpty()) {
            // Only the list that holds the child is searched, so a mask inside a group must stand
            // in the same group.
            const bool sibling = std::any_of(children.begin(), children.end(),
                                             [&](const ChildDef& other) { return other.name == child.mask; });
            if (!sibling || child.mask == child.name)
                error(
                    child.pos,
                    QStringLiteral("mask %1 of %2 is no other child beside it").arg(child.mask, child.name));
        }
        checkChildren(cls, child.children, artExists);
    }
}

// Nested classes must end: a clip that holds itself, however deep, could never be made.
void ClipParser::checkNesting(const QString& name, std::vector<QString>& chain,
                              std::map<QString, int>& state) {
    enum { Open = 1, Done = 2 };
    if (state[name] == Done) return;
    auto cls = set_.classes.find(name);
    // No message here, because checkChildren() reports the missing class at the line that uses it.
    if (cls == set_.classes.end()) return;
    // The class is still being walked further up, so it holds itself. The loop is cut from the
    // chain: Menu > Panel > Button > Panel is shown as Panel > Button > Panel.
    if (state[name] == Open) {
        QStringList loop;
        for (auto it = std::find(chain.begin(), chain.end(), name); it != chain.end(); ++it) loop << *it;
        loop << name;
        error(cls->second.pos,
              QStringLiteral("clips hold each other: %1").arg(loop.join(QStringLiteral(" > "))));
        return;
    }
    state[name] = Open;
    chain.push_back(name);
    std::function<void(const std::vector<ChildDef>&)> visit = [&](const std::vector<ChildDef>& children) {
        for (const ChildDef& child : children) {
            if (child.kind == ChildKind::Use) checkNesting(child.className, chain, state);
            visit(child.children);
        }
    };
    visit(cls->second.children);
    chain.pop_back();
    // Set only after everything inside was walked; set earlier, a way back to this class would
    // pass as finished and the loop would be missed.
    state[name] = Done;
}

}  // namespace vellane::stage
