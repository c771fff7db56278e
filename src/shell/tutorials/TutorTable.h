#pragma once

// Which tutorial each page shows, where its callouts are pinned, and the
// words under which a first visit is recorded.

#include <QString>
#include <map>
#include <vector>

namespace vellane::shell {

enum class Edge { Left, Right, Top, Bottom };

// A callout of a tutorial clip pinned to an edge of the application area.
struct TutorPin {
    QString child;
    Edge edge;
};

// Where a tutorial goes among the application's layers.
enum class TutorPlace {
    BelowToolbar,      // over the page and the map, under the toolbar and both bars
    AboveChat,         // directly over the chat
    AboveOverviewMap,  // directly over the overview map, when it is open
    BelowRightBar,     // over everything but the right bar
};

struct TutorEntry {
    QString clip;
    std::vector<TutorPin> pins;
    TutorPlace place = TutorPlace::BelowToolbar;
    QString tokenName;            // the sample name field's text, when the clip has one
    bool emptyRbSamples = false;  // the sample icons of the right-bar callout lose their labels
    bool homeTutor = false;
};

// The help table: page key (and "overview map") to its tutorial.
const std::map<QString, TutorEntry>& helpDict();

// The roommaker strip's tutorial, which has no page key.
const TutorEntry& roommakerTutor();

// The page key whose tutorial a record key shows ("token page" shows the
// token pages' one); empty for a word that names none.
QString helpKeyForRecord(const QString& recordKey);

}  // namespace vellane::shell
