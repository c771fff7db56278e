#pragma once

#include "core/pages/PageKey.h"

#include <QString>
#include <functional>

namespace vellane::shell {

// What a part that leads into a page of its own shows on the way: the page,
// the loading bar's share, and a message in the bottom bar whose tap runs an
// action. The shell shows them; a part built on its own, as its tests build
// it, is given a stand-in that keeps what it was asked to show.
class Showing {
public:
    virtual ~Showing() = default;
    virtual void showPage(core::PageKey key) = 0;
    virtual void showProgress(double fraction) = 0;
    virtual void showMessage(const QString& title, const QString& text, std::function<void()> action) = 0;
};

}  // namespace vellane::shell
