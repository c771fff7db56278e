#pragma once

#include "core/Layout.h"
#include "core/text/Wording.h"
#include "platform/stage/Clip.h"
#include "platform/stage/TextField.h"

#include <functional>
#include <memory>

namespace vellane::stage {
class Stage;
class Clip;
}  // namespace vellane::stage

namespace vellane::fws {
class RandomSource;
}

namespace vellane::core {
class ListenerRegistry;
struct Layers;
}  // namespace vellane::core

namespace vellane::shell {

// What every part of the shell reaches: the stage with its layers and
// listeners, the layout of the moment, the random source and the wording.
struct ShellContext {
    stage::Stage& stage;
    core::Layers& layers;
    core::ListenerRegistry& registry;
    const core::Layout& layout;
    fws::RandomSource& random;
    std::function<bool()> isDesktop;

    bool readabilityMode = false;

    core::WordingContext wording() const {
        return {.desktop = isDesktop(), .widescreen = layout.widescreenAspect};
    }
    // A text in the wording of this device ("tap" or "click").
    QString words(const QString& text) const { return core::changeTapToClick(text, wording()); }

    // Sets a field's text (when given) in the device's wording and gives it
    // the readable face when that option is on.
    void formatTxt(const stage::TextFieldPtr& field, const QString* text = nullptr) const;
    // formatTxt over every text field of a clip and its descendants.
    void fixTextFields(const std::shared_ptr<stage::Clip>& clip) const;
};

}  // namespace vellane::shell
