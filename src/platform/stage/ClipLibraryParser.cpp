/*
 * Reads clip files into the records of ClipSourceSet. parseTree() runs a palette pass over all the
 * texts, so that a colour may be used before the line that defines it, and then parses the
 * statements in path order. lines() turns a text into a tree by indent, tokenize() cuts a line
 * into words, and the first word picks the parser. A template keeps its lines unparsed; each clip
 * or family made from it parses them again with its own arguments. Faults gather in diagnostics_
 * while reading goes on, and classes stay unlinked until finish() has run.
 */
#include "platform/stage/ClipLibraryParser.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace vellane::stage {

namespace {

// Dots and braces are not part of a name, so a dotted set path stays unambiguous and a leftover
// {param} is noticed.
const QRegularExpression& namePattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]*$"));
    return re;
}

bool isName(const QString& word) {
    return namePattern().match(word).hasMatch();
}

// "1..4" gives 1, 2, 3, 4; "a,b" gives a and b.
QStringList expandValues(const QString& value) {
    static const QRegularExpression range(QStringLiteral("^(-?\\d+)\\.\\.(-?\\d+)$"));
    if (auto m = range.match(value); m.hasMatch()) {
        QStringList out;
        const int from = m.captured(1).toInt(), to = m.captured(2).toInt();
        // Runs downwards too: "3..1" gives 3, 2, 1, and "2..2" gives 2 alone. The comparison and
        // the step both follow from whether the start lies above the end.
        for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
            out << QString::number(i);
        return out;
    }
    // Empty parts are dropped, so "a,,b" gives two values.
    return value.split(u',', Qt::SkipEmptyParts);
}

// One table serves both directions, childKindFromText() and childKindText(), so the words in
// messages cannot drift from the words that are read.
const std::vector<std::pair<QString, ChildKind>>& childKinds() {
    static const std::vector<std::pair<QString, ChildKind>> kinds{
        {QStringLiteral("art"), ChildKind::Art},
        {QStringLiteral("text"), ChildKind::Text},
        {QStringLiteral("use"), ChildKind::Use},
        {QStringLiteral("rect"), ChildKind::Rect},
        {QStringLiteral("group"), ChildKind::Group}};
    return kinds;
}

std::optional<ChildKind> childKindFromText(const QString& word) {
    for (const auto& [text, kind] : childKinds())
        if (text == word) return kind;
    return std::nullopt;
}

}  // namespace

// Word tables: the one place where the words of the format meet the enums.

std::optional<FontRole> fontRoleFromText(const QString& word) {
    static const std::map<QString, FontRole> roles{{QStringLiteral("title"), FontRole::Title},
                                                   {QStringLiteral("body"), FontRole::Body},
                                                   {QStringLiteral("italic"), FontRole::Italic},
                                                   {QStringLiteral("figures"), FontRole::Figures},
                                                   {QStringLiteral("readable"), FontRole::Readable}};
    auto it = roles.find(word);
    return it == roles.end() ? std::nullopt : std::optional(it->second);
}

std::optional<TextAlign> textAlignFromText(const QString& word) {
    if (word == u"left") return TextAlign::Left;
    if (word == u"center" || word == u"centre") return TextAlign::Center;
    if (word == u"right") return TextAlign::Right;
    return std::nullopt;
}

std::optional<BlendMode> blendFromText(const QString& word) {
    if (word == u"normal") return BlendMode::Normal;
    if (word == u"multiply") return BlendMode::Multiply;
    if (word == u"layer") return BlendMode::Layer;
    return std::nullopt;
}

QString childKindText(ChildKind kind) {
    for (const auto& [text, k] : childKinds())
        if (k == kind) return text;
    return {};
}

// ---------------------------------------------------------------------------
// Lines and tokens

struct ClipParser::Line {
    // Counted from 1 over the raw text, skipped blank lines included, so that messages point at
    // the true line.
    int number = 0;
    // Leading characters, with a tab counted as one just like a blank.
    int indent = 0;
    // Only noted here; the parser of the line reports it, because lines() does not know the file
    // name.
    bool tab = false;
    QString text;
    std::vector<Line> children;
};

// A template as it was read, with its body still unparsed. It keeps its own file name because an
// instance may stand in another file, while faults in the body must point to the body.
struct ClipParser::Template {
    QString name;
    SourcePos pos;
    QString file;
    QString base;
    QStringList params;
    // Holds only the parameters written with "="; a parameter without an entry must be given by
    // each instance.
    std::map<QString, QString> defaults;
    // A copy of the whole tree, because the one made by lines() is gone when parse() returns and
    // later files may still use the template.
    Line line;
};

// A "#" starts a comment at the start of a line or after a blank, when a blank
// or the end follows; "#2b1d12" is a colour.
static QString withoutComment(const QString& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Skips the escaped character, so that \" does not end the quoted text; tokenize() reads
        // escapes the same way, and the two must agree.
        if (c == u'\\' && quoted) {
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'#' && !quoted && (i == 0 || line[i - 1].isSpace()) &&
                   (i + 1 == line.size() || line[i + 1].isSpace())) {
            return line.left(i);
        }
    }
    return line;
}

std::vector<ClipParser::Line> ClipParser::lines(const QString& text) {
    std::vector<Line> top;
    // The open ancestors of the current line, outermost first, each indented deeper than the one
    // before.
    std::vector<Line*> stack;
    const QStringList raw = text.split(u'\n');
    for (qsizetype n = 0; n < raw.size(); ++n) {
        QString content = withoutComment(raw[n]);
        if (content.trimmed().isEmpty()) continue;
        Line line{.number = int(n + 1)};
        while (line.indent < content.size() &&
               (content[line.indent] == u' ' || content[line.indent] == u'\t')) {
            line.tab = line.tab || content[line.indent] == u'\t';
            ++line.indent;
        }
        line.text = content.trimmed();
        while (!stack.empty() && stack.back()->indent >= line.indent) stack.pop_back();
        // Lines as deep or deeper were popped first, so the top of the stack is the parent. With
        // indents 0, 4, 2 the third line becomes a child of the first, beside the second. The
        // popping also keeps the pointers valid: when a list grows and moves its elements, no
        // pointer to one of them is left on the stack.
        auto& siblings = stack.empty() ? top : stack.back()->children;
        siblings.push_back(std::move(line));
        stack.push_back(&siblings.back());
    }
    return top;
}

std::vector<ClipParser::Token> ClipParser::tokenize(const SourcePos& pos, const QString& text,
                                                    const std::map<QString, QString>& args) {
    QString line = text;
    // Parameters are filled in before the line is split, so an argument with a blank falls into
    // several tokens unless the template puts quotes round it. Without arguments braces stay as
    // written, which lets the head line of a family keep {p} in its name.
    if (!args.empty()) {
        static const QRegularExpression param(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
        QString out;
        qsizetype last = 0;
        for (auto it = param.globalMatch(line); it.hasNext();) {
            auto m = it.next();
            out += line.mid(last, m.capturedStart() - last);
            auto arg = args.find(m.captured(1));
            if (arg == args.end()) {
                error(pos, QStringLiteral("unknown parameter {%1}").arg(m.captured(1)));
                // The unknown parameter stays in the text as written, so the rest of the line can
                // still be read.
                out += m.captured(0);
            } else {
                out += arg->second;
            }
            last = m.capturedEnd();
        }
        // The matches ran over the old text, so braces inside an argument are not filled in again.
        line = out + line.mid(last);
    }

    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i].isSpace()) ++i;
        if (i >= line.size()) break;
        Token token;
        QString word;
        bool quotedValue = false;
        while (i < line.size() && !line[i].isSpace()) {
            // Only the first "=" after some unquoted text splits: "a=b=c" gives key a and value
            // "b=c". A "=" standing alone has no word before it and stays a bare token, by which
            // "clip Name = Template" is recognised.
            if (line[i] == u'=' && !token.keyed && !quotedValue && !word.isEmpty()) {
                token.keyed = true;
                token.key = word;
                word.clear();
                ++i;
            } else if (line[i] == u'"') {
                // A quoted part joins the word around it, so text="two words" is one token, and ""
                // gives a token with an empty value instead of none.
                quotedValue = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    const QChar c = line[i++];
                    if (c == u'"') {
                        closed = true;
                        break;
                    }
                    if (c == u'\\' && i < line.size()) {
                        const QChar e = line[i++];
                        word += e == u'r' || e == u'n' ? QChar(u'\r') : e;
                    } else {
                        word += c;
                    }
                }
                // The quoted part then ran to the end of the line, and what was read is still kept
                // as the value.
                if (!closed) error(pos, QStringLiteral("a quoted text is not closed"));
            } else {
                word += line[i++];
            }
        }
        token.value = word;
        tokens.push_back(token);
    }
    return tokens;
}

// While a template body is parsed, the position lies in the template and is the same for each
// instance, so the name of the class being made is added to tell them apart.
void ClipParser::error(const SourcePos& pos, const QString& message) {
    diagnostics_.push_back(
        {pos, making_.isEmpty() ? message : QStringLiteral("%1 (making %2)").arg(message, making_)});
}

std::optional<double> ClipParser::number(const SourcePos& pos, const Token& token) {
    bool ok = false;
    const double value = token.value.toDouble(&ok);
    if (!ok) {
        error(pos, QStringLiteral("%1 wants a number, not \"%2\"").arg(token.key, token.value));
        return std::nullopt;
    }
    return value;
}

std::optional<QColor> ClipParser::colour(const SourcePos& pos, const QString& value) {
    // Six or eight digits only; a short form such as #fff falls through and is reported as an
    // unknown colour.
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (hex.match(value).hasMatch()) {
        // #aarrggbb as Qt reads it; #rrggbb is opaque.
        return QColor::fromString(value);
    }
    // Names are known only after readPalette() has read their definitions, so it has to run before
    // parse().
    if (auto it = set_.colours.find(value); it != set_.colours.end()) return it->second;
    error(pos, QStringLiteral("unknown colour \"%1\"").arg(value));
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Files

void ClipParser::readPalette(const QString& file, const QString& text) {
    for (const Line& line : lines(text)) {
        if (!line.text.startsWith(QStringLiteral("colour "))) continue;
        const SourcePos pos{file, line.number};
        parseColour(pos, tokenize(pos, line.text, {}), true);
    }
}

void ClipParser::parse(const QString& file, const QString& text) {
    for (const Line& line : lines(text)) {
        // Such a line reaches the top only when it comes before the first unindented line; later
        // ones are hung under a statement by lines().
        if (line.indent > 0) {
            error({file, line.number}, QStringLiteral("a statement of the file must not be indented"));
            continue;
        }
        parseTop(file, line);
    }
}

void ClipParser::parseTree(const QString& folder) {
    std::vector<std::pair<QString, QString>> files;
    QDirIterator it(folder, {QStringLiteral("*.clip")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            error({path, 0}, QStringLiteral("cannot read the file: %1").arg(f.errorString()));
            continue;
        }
        files.emplace_back(path, QString::fromUtf8(f.readAll()));
    }
    // The iterator promises no order. Sorting by path settles which of two definitions stands and
    // which templates are known in time.
    std::sort(files.begin(), files.end());
    // Templates have no early pass as colours do: a template must stand above its use, or in a
    // file whose path sorts earlier.
    for (const auto& [path, text] : files) readPalette(path, text);
    for (const auto& [path, text] : files) parse(path, text);
}

void ClipParser::parseTop(const QString& file, const Line& line) {
    const SourcePos pos{file, line.number};
    if (line.tab) error(pos, QStringLiteral("indent with blanks, not tabs"));
    const auto tokens = tokenize(pos, line.text, {});
    // There is a first token, because lines() leaves out blank lines and no parameters are filled
    // in here.
    const QString& head = tokens.front().value;
    const bool body = !line.children.empty();
    // "clip Name = Template" takes its body from the template, so it holds no indented lines of
    // its own, unlike "clip Name".
    const bool wantsBody =
        head == u"template" || (head == u"clip" && !(tokens.size() > 2 && tokens[2].value == u"="));
    // Only reported: the statement itself is still parsed and its indented lines are passed over.
    if (body && !wantsBody)
        error({file, line.children.front().number},
              QStringLiteral("an indented line belongs under a clip, a template or a group"));

    if (head == u"colour") {
        parseColour(pos, tokens, false);
    } else if (head == u"style") {
        parseStyle(pos, tokens);
    } else if (head == u"template") {
        parseTemplate(file, line, tokens);
    } else if (head == u"family") {
        parseFamily(file, line, tokens);
    } else if (head == u"clip" && tokens.size() > 2 && tokens[2].value == u"=") {
        parseInstance(file, line, tokens);
    } else if (head == u"clip") {
        // The colon needs a blank on both sides: "clip Name: Base" makes three tokens and is
        // refused.
        if (tokens.size() < 2 || !isName(tokens[1].value) ||
            !(tokens.size() == 2 || (tokens.size() == 4 && tokens[2].value == u":"))) {
            error(pos, QStringLiteral("write \"clip Name\" or \"clip Name : Base\""));
            return;
        }
        parseClass(file, line, {}, tokens[1].value, pos, tokens.size() == 4 ? tokens[3].value : QString());
    } else {
        error(pos, QStringLiteral("unknown statement \"%1\"; a file holds colour, style, clip, template "
                                  "and family lines")
                       .arg(head));
    }
}

void ClipParser::parseColour(const SourcePos& pos, const std::vector<Token>& tokens, bool define) {
    // Each colour line comes here twice, and only the palette pass reports and stores, so one
    // fault gives one message. The "#" is required, so a colour cannot be defined through the name
    // of another.
    if (tokens.size() != 3 || !isName(tokens[1].value) || !tokens[2].value.startsWith(u'#')) {
        if (define) error(pos, QStringLiteral("write \"colour name #rrggbb\""));
        return;
    }
    if (!define) return;  // read in the palette pass
    // The first definition stands, and the message says where it is.
    if (auto it = set_.colourPos.find(tokens[1].value); it != set_.colourPos.end()) {
        error(pos,
              QStringLiteral("colour %1 is already defined at %2").arg(tokens[1].value, it->second.where()));
        return;
    }
    if (auto c = colour(pos, tokens[2].value)) {
        set_.colours[tokens[1].value] = *c;
        set_.colourPos[tokens[1].value] = pos;
    }
}

void ClipParser::parseStyle(const SourcePos& pos, const std::vector<Token>& tokens) {
    if (tokens.size() < 2 || tokens[1].keyed || !isName(tokens[1].value)) {
        error(pos, QStringLiteral("write \"style name font=... size=... colour=...\""));
        return;
    }
    // Starts from the defaults of TextStyleDef. A wrong attribute is reported and leaves its
    // default, and the style is stored all the same, so the texts that use it do not fail as well.
    TextStyleDef style{.name = tokens[1].value, .pos = pos};
    for (size_t i = 2; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!t.keyed && t.value == u"bold") {
            style.bold = true;
        } else if (t.key == u"font") {
            if (auto role = fontRoleFromText(t.value))
                style.font = *role;
            else
                error(pos, QStringLiteral("unknown font \"%1\"; use title, body, italic, figures or readable")
                               .arg(t.value));
        } else if (t.key == u"size" || t.key == u"leading" || t.key == u"spacing") {
            if (auto n = number(pos, t))
                (t.key == u"size" ? style.size : t.key == u"leading" ? style.leading : style.spacing) = *n;
        } else if (t.key == u"colour") {
            if (auto c = colour(pos, t.value)) style.colour = *c;
        } else if (t.key == u"align") {
            if (auto a = textAlignFromText(t.value))
                style.align = *a;
            else
                error(pos, QStringLiteral("unknown alignment \"%1\"").arg(t.value));
        } else {
            error(pos, QStringLiteral("unknown style attribute \"%1\"").arg(t.keyed ? t.key : t.value));
        }
    }
    if (auto it = set_.styles.find(style.name); it != set_.styles.end()) {
        error(pos,
              QStringLiteral("style %1 is already defined at %2").arg(style.name, it->second.pos.where()));
        return;
    }
    set_.styles[style.name] = style;
}

// ---------------------------------------------------------------------------
// Classes and templates

void ClipParser::addClass(ClassDef cls) {
    if (auto it = set_.classes.find(cls.name); it != set_.classes.end()) {
        error(cls.pos,
              QStringLiteral("clip %1 is already defined at %2").arg(cls.name, it->second.pos.where()));
        return;
    }
    // Copied out first, so that the key does not depend on a record that is being moved from.
    const QString name = cls.name;
    set_.classes.emplace(name, std::move(cls));
}

// Serves plain clips and instances of a template alike. file and line lead to the body, while
// declaredAt is the place of the class itself; for an instance that is its own line, not the
// template's.
void ClipParser::parseClass(const QString& file, const Line& line, const std::map<QString, QString>& args,
                            const QString& name, const SourcePos& declaredAt, const QString& base) {
    ClassDef cls{.name = name, .pos = declaredAt, .base = base};
    // Tested before the body is read: otherwise the set lines of the duplicate would be queued
    // under the same name and change the first class.
    if (set_.classes.count(name)) {
        addClass(std::move(cls));  // reports the duplicate
        return;
    }
    for (const Line& statement : line.children) parseBody(file, statement, args, cls);
    addClass(std::move(cls));
}

void ClipParser::parseBody(const QString& file, const Line& line, const std::map<QString, QString>& args,
                           ClassDef& cls) {
    const SourcePos pos{file, line.number};
    if (line.tab) error(pos, QStringLiteral("indent with blanks, not tabs"));
    auto tokens = tokenize(pos, line.text, args);
    const QString head = tokens.front().value;
    if (head == u"frames") {
        // A label cannot begin with a digit, so a single number is a count: "frames 3" gives three
        // unnamed frames, while "frames up" gives one frame named up.
        if (tokens.size() == 2 && tokens[1].value.toInt() > 0) {
            cls.frameCount = tokens[1].value.toInt();
            cls.frameLabels = QStringList(cls.frameCount, QString());
        } else if (tokens.size() >= 2) {
            // A second frames line replaces the first.
            cls.frameLabels.clear();
            for (size_t i = 1; i < tokens.size(); ++i) {
                // A digit in front or a dash inside would clash with frames=2 and frames=down-off,
                // where they mean a number and a run.
                if (tokens[i].keyed || !isName(tokens[i].value) || tokens[i].value[0].isDigit() ||
                    tokens[i].value.contains(u'-'))
                    error(pos, QStringLiteral("a frame label is a word: \"%1\"").arg(tokens[i].value));
                else if (cls.frameLabels.contains(tokens[i].value))
                    error(pos, QStringLiteral("frame label %1 is given twice").arg(tokens[i].value));
                // A refused label is added as well, so the frame count matches what was written
                // and later frame numbers do not fail for that reason.
                cls.frameLabels << tokens[i].value;
            }
            cls.frameCount = int(cls.frameLabels.size());
        } else {
            error(pos, QStringLiteral("write \"frames 3\" or \"frames up down\""));
        }
        if (!line.children.empty()) error(pos, QStringLiteral("frames hold no indented lines"));
    } else if (head == u"set") {
        if (tokens.size() < 3 || tokens[1].keyed) {
            error(pos, QStringLiteral("write \"set child attribute=value ...\""));
            return;
        }
        // Kept until link(), because the child may belong to a base that is not read yet. The
        // tokens already hold the arguments of the template, which are not kept that long.
        PendingSet set{pos, tokens[1].value, {tokens.begin() + 2, tokens.end()}};
        pendingSets_[cls.name].push_back(std::move(set));
    } else if (childKindFromText(head)) {
        ChildDef child;
        // A child that fails is left out after its messages, and the rest of the class is still
        // read.
        if (parseChild(file, line, args, tokens, child)) cls.children.push_back(std::move(child));
    } else {
        error(pos, QStringLiteral("unknown statement \"%1\" in clip %2; use frames, art, text, use, rect, "
                                  "group or set")
                       .arg(head, cls.name));
    }
}

bool ClipParser::parseChild(const QString& file, const Line& line, const std::map<QString, QString>& args,
                            const std::vector<Token>& tokens, ChildDef& child) {
    const SourcePos pos{file, line.number};
    // Both callers have tested the first word with childKindFromText(), so the optional holds a
    // value.
    child.kind = *childKindFromText(tokens.front().value);
    child.pos = pos;
    const bool hasTarget = child.kind == ChildKind::Art || child.kind == ChildKind::Use;
    // Also the index of the first attribute: "art name folder/picture x=5" starts them at 3, "rect
    // name w=10" at 2.
    const size_t need = hasTarget ? 3 : 2;
    if (tokens.size() < need || tokens[1].keyed || !isName(tokens[1].value) ||
        (hasTarget && tokens[2].keyed)) {
        const QString shape = child.kind == ChildKind::Art ? QStringLiteral("art name folder/picture ...")
                              : child.kind == ChildKind::Use
                                  ? QStringLiteral("use name Class ...")
                                  : childKindText(child.kind) + QStringLiteral(" name ...");
        error(pos, QStringLiteral("write \"%1\"").arg(shape));
        return false;
    }
    child.name = tokens[1].value;
    if (child.kind == ChildKind::Art) child.art = tokens[2].value;
    if (child.kind == ChildKind::Use) child.className = tokens[2].value;
    bool ok = true;
    // The call stands before "&& ok" so that it runs for each token even after a failure, and one
    // pass shows all the faults of the line.
    for (size_t i = need; i < tokens.size(); ++i) ok = applyAttribute(pos, tokens[i], child) && ok;

    // These tests look at the line alone, before linking, so a later set line cannot supply a
    // missing style or size.
    if (child.kind == ChildKind::Text && child.text.style.isEmpty()) {
        error(pos, QStringLiteral("text %1 needs a style").arg(child.name));
        ok = false;
    }
    if (child.kind == ChildKind::Text && (child.text.width <= 0 || child.text.height <= 0)) {
        error(pos, QStringLiteral("text %1 needs a size: w=... h=...").arg(child.name));
        ok = false;
    }
    if (child.kind == ChildKind::Rect && (child.rect.width <= 0 || child.rect.height <= 0)) {
        error(pos, QStringLiteral("rect %1 needs a size: w=... h=...").arg(child.name));
        ok = false;
    }
    // The child itself is kept; only the lines under it are passed over.
    if (child.kind != ChildKind::Group && !line.children.empty()) {
        error({file, line.children.front().number},
              QStringLiteral("only a group holds indented children; %1 is %2")
                  .arg(child.name, tokens[0].value));
    }
    for (const Line& inner : line.children) {
        const SourcePos innerPos{file, inner.number};
        if (child.kind != ChildKind::Group) break;
        if (inner.tab) error(innerPos, QStringLiteral("indent with blanks, not tabs"));
        const auto innerTokens = tokenize(innerPos, inner.text, args);
        const QString& head = innerTokens.front().value;
        if (!childKindFromText(head)) {
            error(innerPos, QStringLiteral("unknown statement \"%1\" in group %2").arg(head, child.name));
            continue;
        }
        ChildDef grandchild;
        // Groups may hold groups, so this recurses with the same arguments. A grandchild that
        // fails is left out, but the group stays.
        if (parseChild(file, inner, args, innerTokens, grandchild)) {
            if (!grandchild.frameWords.isEmpty())
                error(innerPos,
                      QStringLiteral("a group has one frame; frames= belongs on children of the clip"));
            child.children.push_back(std::move(grandchild));
        }
    }
    return ok;
}

// template Name [: Base] param param=default ...
void ClipParser::parseTemplate(const QString& file, const Line& line, const std::vector<Token>& tokens) {
    const SourcePos pos{file, line.number};
    const bool based = tokens.size() > 3 && tokens[2].value == u":";
    // Index of the first parameter: 2 in "template Name p", 4 in "template Name : Base p". The
    // test below asks for at least one parameter.
    const size_t first = based ? 4 : 2;
    if (tokens.size() <= first || tokens[1].keyed || !isName(tokens[1].value)) {
        error(pos, QStringLiteral("write \"template Name param param=default ...\" or "
                                  "\"template Name : Base param ...\""));
        return;
    }
    auto tpl =
        std::make_shared<Template>(Template{.name = tokens[1].value, .pos = pos, .file = file, .line = line});
    if (based) tpl->base = tokens[3].value;
    for (size_t i = first; i < tokens.size(); ++i) {
        // "size=20" declares size with the default 20, while a bare "size" declares a parameter
        // that must be given.
        const QString param = tokens[i].keyed ? tokens[i].key : tokens[i].value;
        tpl->params << param;
        if (tokens[i].keyed) tpl->defaults[param] = tokens[i].value;
    }
    // The first definition stands; a name already taken by a clip is refused as well.
    if (templates_.count(tpl->name) || set_.classes.count(tpl->name)) {
        error(pos, QStringLiteral("%1 is already defined").arg(tpl->name));
        return;
    }
    templates_[tpl->name] = tpl;
}

// Checks the arguments, adds the defaults and parses the body under the new name. args is taken by
// value because the defaults are written into it. A fault is reported but the class is still made,
// so that lines which refer to it do not fail too.
void ClipParser::makeFromTemplate(const SourcePos& pos, const QString& name, const Template& tpl,
                                  std::map<QString, QString> args) {
    for (const auto& [key, value] : args)
        if (!tpl.params.contains(key))
            error(pos, QStringLiteral("template %1 has no parameter %2").arg(tpl.name, key));
    for (const QString& param : tpl.params) {
        if (args.count(param)) continue;
        if (auto d = tpl.defaults.find(param); d != tpl.defaults.end())
            args[param] = d->second;
        else
            error(pos, QStringLiteral("template %1 needs %2=...").arg(tpl.name, param));
    }
    if (!isName(name)) error(pos, QStringLiteral("\"%1\" is no clip name").arg(name));
    // Set only now, because the errors above already point at the line of the instance. It must be
    // cleared after the body, or later messages would name this class.
    making_ = name;
    parseClass(tpl.file, tpl.line, args, name, pos, tpl.base);
    making_.clear();
}

// clip Name = Template param=value ...
void ClipParser::parseInstance(const QString& file, const Line& line, const std::vector<Token>& tokens) {
    const SourcePos pos{file, line.number};
    if (tokens.size() < 4) {
        error(pos, QStringLiteral("write \"clip Name = Template param=value ...\""));
        return;
    }
    auto tpl = templates_.find(tokens[3].value);
    if (tpl == templates_.end()) {
        error(pos, QStringLiteral("no template %1 (a template comes before its uses)").arg(tokens[3].value));
        return;
    }
    std::map<QString, QString> args;
    for (size_t i = 4; i < tokens.size(); ++i) {
        if (!tokens[i].keyed)
            error(pos, QStringLiteral("write param=value, not \"%1\"").arg(tokens[i].value));
        else
            args[tokens[i].key] = tokens[i].value;
    }
    makeFromTemplate(pos, tokens[1].value, *tpl->second, args);
}

// family Name_{p} = Template p=a,b,c q=1..4 : one class for every combination.
void ClipParser::parseFamily(const QString& file, const Line& line, const std::vector<Token>& tokens) {
    const SourcePos pos{file, line.number};
    if (tokens.size() < 5 || tokens[2].value != u"=") {
        error(pos, QStringLiteral("write \"family Name_{p} = Template p=a,b,c\""));
        return;
    }
    auto tpl = templates_.find(tokens[3].value);
    if (tpl == templates_.end()) {
        error(pos, QStringLiteral("no template %1 (a template comes before its uses)").arg(tokens[3].value));
        return;
    }
    // Begins with one empty combination, since beginning with none would leave nothing to extend.
    // With "p=a,b q=1..3" the list grows from 1 to 2 to 6, and q changes fastest: a1, a2, a3, b1,
    // b2, b3.
    std::vector<std::map<QString, QString>> combinations{{}};
    for (size_t i = 4; i < tokens.size(); ++i) {
        if (!tokens[i].keyed) {
            error(pos, QStringLiteral("write param=values, not \"%1\"").arg(tokens[i].value));
            return;
        }
        std::vector<std::map<QString, QString>> next;
        for (const auto& combination : combinations) {
            for (const QString& value : expandValues(tokens[i].value)) {
                auto more = combination;
                more[tokens[i].key] = value;
                next.push_back(std::move(more));
            }
        }
        combinations = std::move(next);
    }
    for (const auto& args : combinations) {
        QString name = tokens[1].value;
        // Each {key} in the name gives way to its value: "Name_{p}" with p=a becomes "Name_a".
        for (const auto& [key, value] : args) name.replace(u'{' + key + u'}', value);
        // With no parameter in the name all the classes would be called the same; a single
        // combination may go without. When only some parameters are left out, the names that clash
        // are reported by addClass().
        if (name == tokens[1].value && combinations.size() > 1) {
            error(pos, QStringLiteral("a family's name must hold its parameters, as Name_{p}"));
            return;
        }
        makeFromTemplate(pos, name, *tpl->second, args);
    }
}

}  // namespace vellane::stage
