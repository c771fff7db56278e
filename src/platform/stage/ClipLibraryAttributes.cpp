// The attributes of a child line: one table from the format's words to the
// fields of ChildDef.

#include "platform/stage/ClipLibraryParser.h"

namespace vellane::stage {

namespace {

// Turns one token of a child line into a field of ChildDef: bare words are tried as switches,
// keyed words go through a chain of tests in which some keys count for one kind only. The parser
// runs it while it reads a child line, and again for "set" lines once the base children are
// merged, so a later token overwrites what an earlier one stored. A refused token leaves a message
// in the diagnostics and gives false. Masks, styles and frame words may depend on lines not read
// yet, so they are stored as written and checked after linking.
std::optional<bool> boolean(const QString& value) {
    if (value == u"true" || value == u"on" || value == u"yes") return true;
    if (value == u"false" || value == u"off" || value == u"no") return false;
    return std::nullopt;
}

}  // namespace

// One attribute of a child line, or of a "set" line. Returns false when it was wrong.
bool ClipParser::applyAttribute(const SourcePos& pos, const Token& t, ChildDef& c) {
    const auto wrong = [&](const QString& message) {
        error(pos, message);
        return false;
    };
    // The setter runs only when the number parses, so a bad value leaves the field as it was;
    // number() has then reported the error itself.
    const auto num = [&](auto setter) {
        auto n = number(pos, t);
        if (n) setter(*n);
        return bool(n);
    };
    const auto flag = [&](bool& target, bool positive) {
        // The spelling must match exactly: "True" or "1" is refused and the target keeps its
        // value.
        auto b = boolean(t.value);
        if (!b) return wrong(QStringLiteral("%1 wants true or false, not \"%2\"").arg(t.key, t.value));
        target = positive ? *b : !*b;
        return true;
    };
    const bool isText = c.kind == ChildKind::Text, isRect = c.kind == ChildKind::Rect;
    const bool sized = c.kind == ChildKind::Art || c.kind == ChildKind::Use;
    const QString& k = t.key;

    if (!t.keyed) {
        // Bare words are switches.
        if (t.value == u"hidden")
            c.visible = false;
        else if (t.value == u"clickthrough")
            c.mouseEnabled = c.mouseChildren = false;
        else if (t.value == u"cache")
            c.cacheAsBitmap = true;
        else if (isText && t.value == u"input")
            c.text.input = true;
        else if (isText && t.value == u"multiline")
            c.text.multiline = true;
        else if (isText && t.value == u"nowrap")
            c.text.wrap = false;
        else
            return wrong(
                QStringLiteral("unknown switch \"%1\" on %2 %3").arg(t.value, childKindText(c.kind), c.name));
        return true;
    }
    if (k == u"x") return num([&](double v) { c.x = v; });
    if (k == u"y") return num([&](double v) { c.y = v; });
    // Tokens apply from left to right: "scale=2 scaleX=-1" ends with scaleX -1 and scaleY 2, while
    // the reverse order ends with 2 for both.
    if (k == u"scale") return num([&](double v) { c.scaleX = c.scaleY = v; });
    if (k == u"scaleX") return num([&](double v) { c.scaleX = v; });
    if (k == u"scaleY") return num([&](double v) { c.scaleY = v; });
    if (k == u"rotation") return num([&](double v) { c.rotation = v; });
    if (k == u"alpha") {
        // The value is stored before its range is tested. A word that is no number stops at the &&
        // and so brings one message, not two.
        return num([&](double v) { c.alpha = v; }) &&
               (c.alpha >= 0 && c.alpha <= 1 ? true : wrong(QStringLiteral("alpha lies from 0 to 1")));
    }
    if (k == u"visible") return flag(c.visible, true);
    if (k == u"mouse") return flag(c.mouseEnabled, true);
    if (k == u"cache") return flag(c.cacheAsBitmap, true);
    if (k == u"blend") {
        auto b = blendFromText(t.value);
        if (!b)
            return wrong(QStringLiteral("unknown blend \"%1\"; use normal, multiply or layer").arg(t.value));
        c.blend = *b;
        return true;
    }
    if (k == u"tint") {
        auto col = colour(pos, t.value);
        if (col) c.tint = *col;
        return bool(col);
    }
    if (k == u"mask") {
        c.mask = t.value;
        return true;
    }
    if (k == u"frames") {
        // Kept as words because the labels may come from a base class read later; resolveFrames()
        // makes the span. "frames=," splits into nothing and is refused.
        c.frameWords = t.value.split(u',', Qt::SkipEmptyParts);
        return !c.frameWords.isEmpty() || wrong(QStringLiteral("frames= names at least one frame"));
    }
    // The same two keys land in different fields by kind. A group matches none of the three tests
    // and falls through to the error at the end.
    if (k == u"w" || k == u"h") {
        const bool w = k == u"w";
        if (isText) return num([&](double v) { (w ? c.text.width : c.text.height) = v; });
        if (isRect) return num([&](double v) { (w ? c.rect.width : c.rect.height) = v; });
        if (sized) return num([&](double v) { (w ? c.width : c.height) = v; });
    }
    if (c.kind == ChildKind::Use && k == u"frame") {
        c.startFrame = t.value;
        return true;
    }
    if (isRect && k == u"fill") {
        auto col = colour(pos, t.value);
        if (col) c.rect.fill = *col;
        return bool(col);
    }
    if (isRect && k == u"radius") return num([&](double v) { c.rect.radius = v; });
    if (isText) {
        if (k == u"style") return (c.text.style = t.value, true);
        if (k == u"text") return (c.text.text = t.value, true);
        if (k == u"input") return flag(c.text.input, true);
        if (k == u"multiline") return flag(c.text.multiline, true);
        if (k == u"wrap") return flag(c.text.wrap, true);
        // The fraction is cut off, so 12.7 gives 12. A limit of -3 passes here and is reported by
        // checkChildren().
        if (k == u"maxlength") return num([&](double v) { c.text.maxLength = int(v); });
        if (k == u"size") return num([&](double v) { c.text.size = v; });
        if (k == u"colour") {
            auto col = colour(pos, t.value);
            if (col) c.text.colour = *col;
            return bool(col);
        }
        if (k == u"font") {
            auto role = fontRoleFromText(t.value);
            if (!role) return wrong(QStringLiteral("unknown font \"%1\"").arg(t.value));
            c.text.font = *role;
            return true;
        }
        if (k == u"align") {
            auto a = textAlignFromText(t.value);
            if (!a) return wrong(QStringLiteral("unknown alignment \"%1\"").arg(t.value));
            c.text.align = *a;
            return true;
        }
    }
    // Keys that belong to another kind also end here, such as radius on a text.
    return wrong(QStringLiteral("%1 %2 has no attribute \"%3\"").arg(childKindText(c.kind), c.name, k));
}

}  // namespace vellane::stage
