#pragma once

// What a clip file says, as plain records: the parser fills them, the checker
// and the loader read them. Nothing here knows about the display list.

#include "platform/stage/DisplayObject.h"
#include "platform/stage/TextField.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vellane::stage {

// Where a statement stands, for messages in the compiler's form "file:line: ...".
struct SourcePos {
    QString file;
    int line = 0;

    QString where() const { return QStringLiteral("%1:%2").arg(file).arg(line); }
};

struct ClipDiagnostic {
    SourcePos pos;
    QString message;

    QString text() const { return pos.where() + QStringLiteral(": ") + message; }
};

// Thrown by the loader: a missing class, or a library that does not load.
class ClipLibraryError : public std::runtime_error {
public:
    explicit ClipLibraryError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The faces that text may use; the readability option swaps every role for one plain face.
enum class FontRole { Title, Body, Italic, Figures, Readable };
enum class ChildKind { Art, Text, Use, Rect, Group };

std::optional<FontRole> fontRoleFromText(const QString& word);
std::optional<TextAlign> textAlignFromText(const QString& word);
std::optional<BlendMode> blendFromText(const QString& word);
QString childKindText(ChildKind kind);

struct TextStyleDef {
    QString name;
    SourcePos pos;
    FontRole font = FontRole::Body;
    double size = 20;
    QColor colour{0x2b, 0x1d, 0x12};
    TextAlign align = TextAlign::Left;
    double leading = 0;  // extra space between lines
    double spacing = 0;  // extra space between letters
    bool bold = false;
};

struct TextDef {
    QString style;
    // Overrides of the style for this one field.
    std::optional<FontRole> font;
    std::optional<double> size;
    std::optional<QColor> colour;
    std::optional<TextAlign> align;
    double width = 0;
    double height = 0;
    QString text;  // the first text; "\r" breaks a line
    bool input = false;
    bool multiline = false;
    bool wrap = true;
    int maxLength = 0;  // 0: no limit
};

struct RectDef {
    double width = 0;
    double height = 0;
    QColor fill{0, 0, 0};
    double radius = 0;
};

// The run of frames on which a child shows, numbered from 1; none: every frame.
struct FrameSpan {
    int first = 1;
    int last = 1;
};

struct ChildDef {
    ChildKind kind = ChildKind::Group;
    QString name;
    SourcePos pos;

    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double rotation = 0;  // whole degrees clockwise
    double alpha = 1;
    bool visible = true;
    bool mouseEnabled = true;   // false: the child takes no pointer input
    bool mouseChildren = true;  // false: nothing inside it takes pointer input
    bool cacheAsBitmap = false;
    BlendMode blend = BlendMode::Normal;
    std::optional<QColor> tint;
    QString mask;                     // name of a sibling that masks this child
    QStringList frameWords;           // as written: numbers, ranges "2-4" or labels
    std::optional<FrameSpan> frames;  // resolved against the class's labels

    QString art;                          // Art: picture path below the art folder, without ".png"
    QString className;                    // Use: the nested class
    QString startFrame;                   // Use: frame number or label to stop the nested clip on
    std::optional<double> width, height;  // Art, Use: size to fit instead of scale
    TextDef text;
    RectDef rect;
    std::vector<ChildDef> children;  // Group
};

struct ClassDef {
    QString name;
    SourcePos pos;
    QString base;             // children of the base come first
    QStringList frameLabels;  // one per frame; an empty label leaves a frame unnamed
    int frameCount = 1;
    std::vector<ChildDef> children;
    bool linked = false;  // base children merged, changes applied, frames resolved
};

// Everything the clip files of one tree declare.
struct ClipSourceSet {
    std::map<QString, ClassDef> classes;
    std::map<QString, TextStyleDef> styles;
    std::map<QString, QColor> colours;
    std::map<QString, SourcePos> colourPos;
};

}  // namespace vellane::stage
