#pragma once

// Reads clip files into a ClipSourceSet.
//
// A clip file is a list of statements, one a line; indentation nests them.
//
//   colour ink #2b1d12
//   style button font=title size=26 colour=light align=center
//
//   clip Button                      # a class: its frames and children
//     frames up down chosen off
//     art face ui/button x=-24 y=-24 frames=up
//     text txt x=0 y=12 w=220 h=40 style=button text="Okay"
//     group holder x=10
//       use cap RoundButton frame=chosen
//
//   clip Save_btn : Button           # a class built on another
//     set txt text="Save"
//
//   template Ring metal              # a class with parameters ...
//     art rim ui/ring_{metal}
//   clip Ring_gold = Ring metal=gold  # ... made once
//   family Ring_{metal} = Ring metal=gold,steel  # ... or for every value
//   template Badge : Button word     # a template may be built on a class
//
// Everything wrong is reported with its file and line; the parser goes on
// after an error so that one run names every fault.

#include "platform/stage/ClipLibraryModel.h"

#include <functional>
#include <memory>

namespace vellane::stage {

class ClipParser {
public:
    // Names of colours are known across files, so every file's palette is read
    // before any file is parsed.
    void readPalette(const QString& file, const QString& text);
    void parse(const QString& file, const QString& text);

    // Reads and parses every *.clip file below a folder, palette first.
    void parseTree(const QString& folder);

    // After every file: merges base classes, applies "set" lines, resolves
    // frames and checks every name that crosses a file: classes, styles,
    // masks, and pictures (through artExists, given a path like "ui/button").
    void finish(const std::function<bool(const QString&)>& artExists);

    ClipSourceSet& result() { return set_; }
    const std::vector<ClipDiagnostic>& diagnostics() const { return diagnostics_; }

private:
    struct Line;
    struct Template;
    struct Token {
        QString key;    // empty for a bare word
        QString value;  // the word, or the value after "="
        bool keyed = false;
    };
    // A "set" line waits until the class's base children are known.
    struct PendingSet {
        SourcePos pos;
        QString path;
        std::vector<Token> tokens;
    };

    void parseTop(const QString& file, const Line& line);
    void parseClass(const QString& file, const Line& line, const std::map<QString, QString>& args,
                    const QString& name, const SourcePos& declaredAt, const QString& base);
    void parseBody(const QString& file, const Line& line, const std::map<QString, QString>& args,
                   ClassDef& cls);
    void parseStyle(const SourcePos& pos, const std::vector<Token>& tokens);
    void parseColour(const SourcePos& pos, const std::vector<Token>& tokens, bool define);
    void parseTemplate(const QString& file, const Line& line, const std::vector<Token>& tokens);
    void parseInstance(const QString& file, const Line& line, const std::vector<Token>& tokens);
    void parseFamily(const QString& file, const Line& line, const std::vector<Token>& tokens);
    void makeFromTemplate(const SourcePos& pos, const QString& name, const Template& tpl,
                          std::map<QString, QString> args);
    bool parseChild(const QString& file, const Line& line, const std::map<QString, QString>& args,
                    const std::vector<Token>& tokens, ChildDef& child);
    bool applyAttribute(const SourcePos& pos, const Token& token, ChildDef& child);
    void addClass(ClassDef cls);

    void link(ClassDef& cls, std::vector<QString>& chain);
    void applySet(const QString& className, const PendingSet& set, ClassDef& cls);
    void resolveFrames(ClassDef& cls);
    void checkChildren(const ClassDef& cls, const std::vector<ChildDef>& children,
                       const std::function<bool(const QString&)>& artExists);
    void checkNesting(const QString& name, std::vector<QString>& chain, std::map<QString, int>& state);

    std::optional<double> number(const SourcePos& pos, const Token& token);
    std::optional<QColor> colour(const SourcePos& pos, const QString& value);
    void error(const SourcePos& pos, const QString& message);

    std::vector<Token> tokenize(const SourcePos& pos, const QString& text,
                                const std::map<QString, QString>& args);
    static std::vector<Line> lines(const QString& text);

    ClipSourceSet set_;
    std::map<QString, std::shared_ptr<Template>> templates_;
    std::map<QString, std::vector<PendingSet>> pendingSets_;
    std::vector<ClipDiagnostic> diagnostics_;
    QString making_;  // the class being made from a template, named in its messages
};

}  // namespace vellane::stage
