// The library that the build ships: every class loads and can be made, and
// the shared pieces have the child names and frames that the code relies on.

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Render.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"

#include <QtCore/QLineF>
#include <QtGui/QFont>
#include <QtGui/QFontInfo>

#include <gtest/gtest.h>

using namespace vellane::stage;

namespace {

std::shared_ptr<ClipLibrary> shipped() {
    return ClipLibrary::load(ClipLibrary::defaultAssetsDir());
}

bool anythingShows(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

// Whether a class has anything of its own to show: a picture, a text
// written in the file, a visible rectangle. Holders that the code fills
// (an empty page content, a text field set at run time) have none.
bool showsByItself(const ClipLibrary& library, const std::vector<ChildDef>& children) {
    for (const ChildDef& c : children) {
        if (!c.visible || c.alpha == 0) continue;
        switch (c.kind) {
            case ChildKind::Art:
                return true;
            case ChildKind::Text:
                if (!c.text.text.isEmpty()) return true;
                break;
            case ChildKind::Rect:
                return true;
            case ChildKind::Group:
                if (showsByItself(library, c.children)) return true;
                break;
            case ChildKind::Use:
                if (const ClassDef* nested = library.find(c.className.toStdString());
                    nested && showsByItself(library, nested->children))
                    return true;
                break;
        }
    }
    return false;
}

TEST(ShippedClips, EveryClassLoadsAndEveryFrameDraws) {
    auto library = shipped();
    ASSERT_FALSE(library->classNames().isEmpty());
    for (const QString& name : library->classNames()) {
        SCOPED_TRACE(name.toStdString());
        ClipPtr clip = library->create(name.toStdString());
        const ClassDef* cls = library->find(name.toStdString());
        EXPECT_EQ(clip->totalFrames(), cls->frameCount);
        for (int frame = 1; frame <= clip->totalFrames(); ++frame) {
            clip->gotoAndStop(frame);
            // Every frame shows something, but the invisible catchers of presses.
            const QImage image = drawToImage(*clip, 0.25);
            if (showsByItself(*library, cls->children)) {
                EXPECT_TRUE(anythingShows(image)) << "frame " << frame;
            }
        }
    }
}

TEST(ShippedClips, EveryGroundThatAMapOrAGamePageNamesIsShipped) {
    const auto library = shipped();
    // A missing one would leave the page on the plain wood.
    for (const std::string form : {"pg", "ws"})
        for (const std::string colour : {"1", "2", "3", "4", "5", "6", "Black"})
            EXPECT_TRUE(library->has("Blank_" + form + "NoVignette_" + colour)) << form << " " << colour;
}

TEST(ShippedClips, TheGroundOfAFoggedGameCoversAnyWindow) {
    const auto library = shipped();
    // A map page's ground is scaled by 1.25 only; squares out of sight let it
    // show through, so a desktop window several times the design page must
    // see black everywhere.
    for (const std::string form : {"pg", "ws"}) {
        const ClipPtr ground = library->create("Blank_" + form + "NoVignette_Black");
        const QRectF design = form == "pg" ? QRectF(0, 0, 480, 800) : QRectF(0, 0, 800, 480);
        const QRectF window = design.adjusted(-2 * design.width(), -2 * design.height(), 2 * design.width(),
                                              2 * design.height());
        EXPECT_TRUE(ground->bounds(ground.get()).contains(window)) << form;
    }
}

TEST(ShippedClips, FacesAreRegistered) {
    shipped();
    for (FontRole role :
         {FontRole::Title, FontRole::Body, FontRole::Italic, FontRole::Figures, FontRole::Readable}) {
        const QString family = ClipLibrary::fontFamily(role);
        // The face found for the family is that family (a foundry may follow in brackets).
        const QString found = QFontInfo(QFont(family)).family().section(QStringLiteral(" ["), 0, 0);
        EXPECT_EQ(found.toLower().toStdString(), family.toLower().toStdString());
    }
}

// Paths of children, joined by ">", that the shell's code looks up.
struct Needs {
    const char* className;
    std::vector<const char*> paths;
};

ClipPtr walk(ClipPtr clip, const std::string& path, std::string* leaf) {
    std::string rest = path;
    for (auto at = rest.find('>'); at != std::string::npos; at = rest.find('>')) {
        clip = clip->child(rest.substr(0, at));
        rest = rest.substr(at + 1);
    }
    *leaf = rest;
    return clip;
}

TEST(ShippedClips, OverlaysHaveTheChildrenTheCodeNames) {
    auto library = shipped();
    const std::vector<Needs> needs{
        {"CancelOverlay_pg",
         {"bg", "msg>txt", "coBtn>txt", "codeText", "zoomTxt", "smTxt1", "bigTxt", "bigTxtRoll", "smTxt2"}},
        {"CancelOverlay_ws",
         {"bg", "msg>txt", "coBtn>txt", "codeText", "zoomTxt", "smTxt1", "bigTxt", "bigTxtRoll", "smTxt2"}},
        {"Loading_pg", {"msg>txt", "where", "loadingBar>lbProgress", "loadingBar>lbMax"}},
        {"Loading_ws", {"msg>txt", "where", "loadingBar>lbProgress", "loadingBar>lbMax"}},
        {"CObtn", {"txt"}},
        {"Ribbon", {"txt"}},
        {"InputField", {"txt"}},
        {"HitArea", {"area"}},
    };
    for (const Needs& n : needs) {
        ClipPtr clip = library->create(n.className);
        for (const char* path : n.paths) {
            SCOPED_TRACE(std::string(n.className) + " " + path);
            std::string leaf;
            ClipPtr holder = walk(clip, path, &leaf);
            EXPECT_NE(holder->find(leaf), nullptr);
        }
    }
    EXPECT_FALSE(library->create("Loading_pg")->find("where")->visible());
    // The bar is full when lbProgress is as wide as lbMax, and then fills the groove exactly.
    for (const char* loading : {"Loading_pg", "Loading_ws"}) {
        ClipPtr bar = library->create(loading)->child("loadingBar");
        const auto max = bar->find("lbMax"), progress = bar->find("lbProgress");
        progress->setWidth(0.5 * max->width());
        progress->setWidth(max->width());
        EXPECT_EQ(progress->boundsInParent(), max->boundsInParent()) << loading;
    }
    EXPECT_EQ(library->create("InputField")->field("txt")->type(), TextField::Type::Input);
}

TEST(ShippedClips, ControlsHaveTheirStates) {
    auto library = shipped();
    for (const char* name : {"Button", "CObtn", "RoundButton", "Round_arrow", "Round_cross"}) {
        ClipPtr clip = library->create(name);
        for (const char* label : {"up", "down", "chosen"}) EXPECT_NO_THROW(clip->gotoAndStop(label)) << name;
    }
    ClipPtr toggle = library->create("Toggle");
    toggle->gotoAndStop("on");
    EXPECT_EQ(toggle->currentFrame(), 2);
}

// A control takes the pointer on its own shape, not on the shadow and glow
// around it, so that close neighbours do not catch each other's taps.
TEST(ShippedClips, ControlsTakeThePointerOnTheirOwnShape) {
    auto library = shipped();
    struct Probe {
        const char* className;
        QPointF inside, outside;  // in the control's coordinates
    };
    const std::vector<Probe> probes{
        {"Button", {3, 30}, {-6, 30}},       {"Button", {110, 57}, {110, 64}},
        {"RoundButton", {28, 2}, {4, 4}},    {"Round_arrow", {28, 28}, {28, -5}},
        {"Toggle", {44, 40}, {44, 47}},      {"InputField", {14, 50}, {-4, 27}},
        {"IconCaption", {42, 94}, {42, 99}},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.className);
        Stage stage({600, 400});
        ClipPtr control = library->create(probe.className);
        control->setPosition(100, 100);
        stage.root()->addChild(control);
        const QPointF at(100, 100);
        const auto in = stage.hitTest(at + probe.inside);
        ASSERT_NE(in, nullptr);
        EXPECT_TRUE(control->contains(*in));
        const auto out = stage.hitTest(at + probe.outside);
        EXPECT_TRUE(!out || !control->contains(*out));
    }
}

}  // namespace

TEST(ShippedClips, GearsTurnAboutTheirHubs) {
    auto library = shipped();
    const std::vector<std::pair<const char*, const char*>> gearSets{{"LockPg", "gears"},
                                                                    {"Home_pgCNT", "annc>anncGears"}};
    for (const auto& [className, path] : gearSets) {
        ClipPtr clip = library->create(className);
        std::string leaf;
        auto gears = std::dynamic_pointer_cast<Clip>(walk(clip, path, &leaf)->find(leaf));
        ASSERT_NE(gears, nullptr) << className;
        ASSERT_FALSE(gears->children().empty());
        for (const auto& gear : gears->children()) {
            SCOPED_TRACE(std::string(className) + " " + gear->name());
            const QPointF hub = gear->boundsInParent().center();
            for (double turn : {90.0, 180.0, 270.0}) {
                gear->setRotation(turn);
                const QPointF now = gear->boundsInParent().center();
                EXPECT_LT(QLineF(hub, now).length(), 1.0) << "turned by " << turn;
            }
        }
    }
}

// The words of a clip as drawn: every text field below it that shows text.
void wordsOf(const Clip& clip, QStringList& out) {
    for (const auto& child : clip.children()) {
        if (auto* field = dynamic_cast<const TextField*>(child.get());
            field && !field->text().trimmed().isEmpty())
            out << field->text();
        else if (auto* sub = dynamic_cast<const Clip*>(child.get()))
            wordsOf(*sub, out);
    }
}

// The map's tools, the tile filters and the rooms are seals with a picture:
// the name of a filter or a room stands under its seal, never on it as well.
TEST(ShippedClips, SealsOfToolsFiltersAndRoomsBearAPictureAndNoWord) {
    auto library = shipped();
    int seals = 0;
    for (const QString& name : library->classNames()) {
        const bool seal = name.startsWith("TB_") || name.startsWith("TileFilter_") ||
                          (name.startsWith("RM") && name != "RM_turn") || name.startsWith("LGBTN_");
        if (!seal) continue;
        ++seals;
        ClipPtr clip = library->create(name.toStdString());
        QStringList words;
        wordsOf(*clip, words);
        if (name.startsWith("LGBTN_")) {
            // The large seal's word is its caption, under the seal.
            ASSERT_EQ(words.size(), 1) << name.toStdString();
            EXPECT_GE(clip->field("word")->boundsInParent().top(),
                      clip->child("face")->find("hit")->bounds(clip.get()).bottom())
                << name.toStdString() << ": the word lies on the seal";
        } else {
            EXPECT_TRUE(words.isEmpty())
                << name.toStdString() << " bears \"" << words.join(' ').toStdString() << "\"";
        }
        EXPECT_TRUE(clip->find("glyph")) << name.toStdString() << " has no picture";
    }
    EXPECT_GT(seals, 30);
}
