#pragma once

#include "platform/stage/Clip.h"

#include <QString>

namespace vellane::core {
class ListenerRegistry;
}

namespace vellane::shell {

// Gives an input box's field `txt` its placeholder and the usual behaviour:
// the placeholder shows dimmed as the text, goes on focus and comes back when
// the field is left empty; Enter leaves the field; line breaks are dropped.
void setTextField(core::ListenerRegistry& registry, const stage::ClipPtr& box, const QString& placeholder,
                  double placeholderAlpha = 0.65);
// The box's text as the user sees it (the placeholder when showing).
QString boxText(const stage::ClipPtr& box);
bool showsPlaceholder(const stage::ClipPtr& box);

}  // namespace vellane::shell
