#pragma once

namespace vellane::stage::testing {

// Makes sure that a QGuiApplication exists (text layout and the clipboard
// need one), off screen unless the environment names a platform. Call it
// before the first stage or text field of a test program.
void ensureApplication();

}  // namespace vellane::stage::testing
