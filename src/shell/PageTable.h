#pragma once

#include "core/pages/PageKey.h"

#include <QString>
#include <map>

namespace vellane::shell {

// The pages are named in core, since the lower libraries name them too.
using core::PageKey;
using core::PageSetUp;

// One page of the table: its background and content classes, the name of
// its set-up, whether the bars open, and the bottom bar it asks for. Other
// parts rewrite entries before they show a page; the framework reads them
// at the moment of the call.
struct PageEntry {
    QString page;
    QString content;
    PageSetUp setUp = PageSetUp::none;
    bool bbUp = true;
    bool rbUp = false;
    QString bbTitle;
    QString bbContent = "message";
    QString bbMessage;
};

using PageDict = std::map<PageKey, PageEntry>;

PageDict makePageDict();

// "_pg" and "_ws" swapped in every background name for the layout.
void checkWidescreenAspect(PageDict& dict, bool widescreen);

}  // namespace vellane::shell
