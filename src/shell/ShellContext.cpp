#include "shell/ShellContext.h"

#include "platform/stage/Clip.h"
#include "platform/stage/ClipLibrary.h"

namespace vellane::shell {

namespace {
// The face a field was made with, kept so that the readable face can be
// taken back.
struct OwnFace {
    QString family;
    bool bold = false;
};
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
    if (readabilityMode) {
        format.font = stage::ClipLibrary::fontFamily(stage::FontRole::Readable);
        format.bold = true;
    } else {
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
