/*
 * Turns the text field inside a box clip into an input with a dimmed placeholder. The
 * placeholder's text and alpha are stored as data on the field itself, and the three listeners and
 * showsPlaceholder all read that record. No flag says that the placeholder is showing: this is
 * decided by comparing the field's text with the record.
 */
#include "shell/InputBox.h"

#include "core/events/ListenerRegistry.h"
#include "platform/stage/KeyCodes.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"

namespace vellane::shell {

namespace {
struct Placeholder {
    QString text;
    double alpha = 0.65;
};
}  // namespace

void setTextField(core::ListenerRegistry& registry, const stage::ClipPtr& box, const QString& placeholder,
                  double placeholderAlpha) {
    auto field = box->field("txt");
    field->data<Placeholder>() = {placeholder, placeholderAlpha};
    field->setText(placeholder);
    field->setAlpha(placeholderAlpha);
    // The handlers hold the field weakly, so that a listener registered on the field does not
    // itself keep the field alive.
    std::weak_ptr<stage::TextField> weak = field;
    registry.addEL(field, stage::EventType::FocusIn, stage::Handler([weak] {
                       auto f = weak.lock();
                       if (!f) return;
                       // Only the placeholder is cleared; text the user typed earlier differs from
                       // it and stays for further editing.
                       if (f->text() == f->data<Placeholder>().text) f->setText({});
                       f->setAlpha(1);
                       // Frame 2 is the focused look and frame 1 the idle one; a box with a single
                       // frame has no such look and is left alone.
                       if (auto frames = std::dynamic_pointer_cast<stage::Clip>(f->parentPtr());
                           frames && frames->totalFrames() > 1)
                           frames->gotoAndStop(2);
                   }),
                   "setTextFieldFocusIn");
    registry.addEL(field, stage::EventType::FocusOut, stage::Handler([weak] {
                       auto f = weak.lock();
                       if (!f) return;
                       const auto& p = f->data<Placeholder>();
                       if (f->text().isEmpty()) {
                           f->setText(p.text);
                           f->setAlpha(p.alpha);
                       }
                       if (auto frames = std::dynamic_pointer_cast<stage::Clip>(f->parentPtr());
                           frames && frames->totalFrames() > 1)
                           frames->gotoAndStop(1);
                   }),
                   "setTextFieldFocusOut");
    registry.addEL(field, stage::EventType::KeyUp, stage::Handler([weak](stage::Event& e) {
                       auto f = weak.lock();
                       if (!f) return;
                       if (e.key.keyCode == stage::key::Enter)
                           if (auto* s = f->stage()) s->setFocus(nullptr);
                       QString text = f->text();
                       // The text is written back only when a break was found, so ordinary keys do
                       // not reset the field.
                       if (text.contains('\r') || text.contains('\n')) {
                           text.remove('\r');
                           text.remove('\n');
                           f->setText(text);
                       }
                   }),
                   "setTextFieldKeyUp");
}

QString boxText(const stage::ClipPtr& box) {
    return box->field("txt")->text();
}

bool showsPlaceholder(const stage::ClipPtr& box) {
    auto field = box->field("txt");
    // A field that never went through setTextField has no record and counts as showing no
    // placeholder.
    const auto* p = field->findData<Placeholder>();
    return p && field->text() == p->text;
}

}  // namespace vellane::shell
