#include "shell/ShellContext.h"

#include "platform/stage/Clip.h"
#include "platform/stage/ClipLibrary.h"

#include <algorithm>

namespace vellane::shell {

namespace {
// The face a field was made with, kept so that the readable face can be
// taken back.
struct OwnFace {
    QString family;
    bool bold = false;
    double titleSize = 0;  // a title's size while the plain face stands in
    double titleDrop = 0;  // and its own drop
};

// The titles' face is narrow; the plain face in its place is set smaller, so
// that a heading or a button's word that fits in one still fits in the other.
constexpr double kReadableTitleShare = 0.78;
}  // namespace

void ShellContext::formatTxt(const stage::TextFieldPtr& field, const QString* text) const {
    if (!field) return;
    if (text) {
        const bool input = field->type() == stage::TextField::Type::Input;
        field->setText(input ? *text : words(*text));
    }
    auto& own = field->data<OwnFace>();
    if (own.family.isEmpty()) own = {field->format().font, field->format().bold};
    auto format = field->format();
    const QString readable = stage::ClipLibrary::fontFamily(stage::FontRole::Readable);
    const bool title = own.family == stage::ClipLibrary::fontFamily(stage::FontRole::Title);
    const bool shownReadable = format.font == readable && own.family != readable;
    if (readabilityMode) {
        if (title && !shownReadable) {
            own.titleSize = format.size;
            own.titleDrop = format.drop;
            const double capitals = stage::TextField::capitalsMiddle(format);
            format.size *= kReadableTitleShare;
            format.font = readable;
            format.bold = true;
            // The smaller line keeps the middle of the title's capitals, so
            // that a button's word stays in the middle of the button.
            format.drop += std::max(0.0, capitals - stage::TextField::capitalsMiddle(format));
        }
        format.font = readable;
        format.bold = true;
    } else {
        if (title && shownReadable) {
            format.size = own.titleSize;
            format.drop = own.titleDrop;
        }
        format.font = own.family;
        format.bold = own.bold;
    }
    if (!(format == field->format())) field->setFormat(format);
}

void ShellContext::fixTextFields(const std::shared_ptr<stage::Clip>& clip) const {
    if (!clip) return;
    for (const auto& child : clip->children()) {
        if (auto field = std::dynamic_pointer_cast<stage::TextField>(child)) {
            formatTxt(field);
        } else if (auto inner = std::dynamic_pointer_cast<stage::Clip>(child)) {
            fixTextFields(inner);
        }
    }
}

}  // namespace vellane::shell
