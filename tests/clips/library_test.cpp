// The loader: clips made by class name carry the children, frames, text and
// nested classes that their files give, and faults name what is missing.

#include "platform/stage/ClipLibrary.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

using namespace vellane::stage;

namespace {

// Text layout and fonts need a GUI application.
class GuiEnvironment : public testing::Environment {
public:
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are static and outlast this call. If an application already exists it is used as it is, and
    // app_ stays null.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_clips";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Ends the application after the last test, while main still runs, rather than during the
    // destruction of statics. With app_ null this does nothing.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
// Registered while statics are set up, and so before the tests run. GoogleTest takes ownership of
// the environment and deletes it, so nothing here may.
[[maybe_unused]] testing::Environment* const gui = testing::AddGlobalTestEnvironment(new GuiEnvironment);

// A small assets folder: clip files and pictures rendered at twice their size.
class Assets {
public:
    // The writers below create no folders, so a file placed outside clips/shared, clips itself or
    // art/ui needs its folder added here.
    Assets() {
        QDir(dir_.path()).mkpath(QStringLiteral("clips/shared"));
        QDir(dir_.path()).mkpath(QStringLiteral("art/ui"));
    }
    // The file is closed on return, so a load that follows sees the full text. Returning the
    // object lets calls be chained.
    Assets& clip(const QString& file, const QString& text) {
        QFile f(dir_.path() + QStringLiteral("/clips/") + file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return *this;
    }
    // The path is the one a clip file would use, such as ui/knob, without folder or extension. The
    // size is in pixels, twice what the clip shows.
    Assets& picture(const QString& path, QSize pixels) {
        QImage image(pixels, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(dir_.path() + QStringLiteral("/art/") + path + QStringLiteral(".png")));
        return *this;
    }
    QString path() const { return dir_.path(); }

private:
    // The folder is deleted along with this object, so the tests declare it before the library
    // that loads from it.
    QTemporaryDir dir_;
};

const char* const kKnob = R"(colour ink #2b1d12
style label font=title size=26 colour=ink align=center

clip Knob
  frames off on
  art face ui/knob x=-4 y=-6 frames=off
  art face ui/knob_on x=-4 y=-6 frames=on
  text txt x=10 y=11 w=200 h=40 style=label text="Okay" clickthrough

clip Panel
  rect hit w=40 h=20 fill=ink alpha=0
  group msg x=26 y=284 hidden
    text txt w=300 h=60 style=label size=18 input maxlength=12
  use inner Knob x=5 y=7 frame=on
  art wide ui/knob w=100 h=10
  art shade ui/knob x=3 scale=0.5 rotation=90 alpha=0.25 blend=multiply tint=#ff0000 cache mouse=off mask=hit
  group holder clickthrough
)";

// Writes the files and loads them anew on each call, so two calls give two separate libraries. The
// caller keeps the assets, which lets the folder outlive the load.
std::shared_ptr<ClipLibrary> knobLibrary(Assets& assets) {
    assets.clip(QStringLiteral("shared/knob.clip"), QString::fromUtf8(kKnob))
        .picture(QStringLiteral("ui/knob"), {80, 40})
        .picture(QStringLiteral("ui/knob_on"), {80, 40});
    return ClipLibrary::load(assets.path());
}

TEST(ClipLibrary, MakesChildrenInOrderWithTheirPlaces) {
    Assets assets;
    auto library = knobLibrary(assets);
    ClipPtr knob = library->create("Knob");
    ASSERT_EQ(knob->numChildren(), 3);
    // Both faces are children from the start, whatever the frame, and share a name, so they are
    // told apart by index.
    EXPECT_EQ(knob->childAt(0)->name(), "face");
    EXPECT_EQ(knob->childAt(1)->name(), "face");
    EXPECT_EQ(knob->childAt(2)->name(), "txt");
    // Pictures show at half their pixels.
    const QRectF face = knob->childAt(0)->boundsInParent();
    // The picture is 80 by 40 pixels, so it shows as 40 by 20, with its corner at the x=-4 y=-6 of
    // its line.
    EXPECT_EQ(face, QRectF(-4, -6, 40, 20));
    // Stretched to the size the line gives.
    ClipPtr panel = library->create("Panel");
    // The w and h replace the picture's own 40 by 20, each side by itself: 2.5 times as wide and
    // half as high. With no x or y on the line it stands at 0, 0.
    EXPECT_EQ(panel->child("wide")->boundsInParent(), QRectF(0, 0, 100, 10));
}

TEST(ClipLibrary, FramesShowTheirChildren) {
    Assets assets;
    ClipPtr knob = knobLibrary(assets)->create("Knob");
    EXPECT_EQ(knob->totalFrames(), 2);
    EXPECT_EQ(knob->currentFrame(), 1);
    const auto& off = *knob->childAt(0);
    const auto& on = *knob->childAt(1);
    // Leaving a frame does not remove a child: childOnFrame answers for the frame the clip is on
    // now, so the same two references give opposite answers after gotoAndStop.
    EXPECT_TRUE(knob->childOnFrame(off));
    EXPECT_FALSE(knob->childOnFrame(on));
    knob->gotoAndStop("on");
    EXPECT_EQ(knob->currentFrame(), 2);
    EXPECT_EQ(knob->currentLabel(), "on");
    EXPECT_FALSE(knob->childOnFrame(off));
    EXPECT_TRUE(knob->childOnFrame(on));
    EXPECT_TRUE(knob->childOnFrame(*knob->field("txt")));  // on every frame
}

TEST(ClipLibrary, TextFieldsTakeTheirStyleAndSwitches) {
    Assets assets;
    auto library = knobLibrary(assets);
    ClipPtr knob = library->create("Knob");
    TextFieldPtr txt = knob->field("txt");
    EXPECT_EQ(txt->text(), "Okay");
    EXPECT_EQ(txt->format().font, ClipLibrary::fontFamily(FontRole::Title));
    EXPECT_EQ(txt->format().size, 26);
    EXPECT_EQ(txt->format().align, TextAlign::Center);
    EXPECT_EQ(txt->boxWidth(), 200);
    EXPECT_EQ(txt->boxHeight(), 40);
    EXPECT_EQ(txt->type(), TextField::Type::Dynamic);
    EXPECT_FALSE(txt->mouseEnabled());

    // The group msg is hidden, yet it and its field are still reached by name.
    TextFieldPtr typed = library->create("Panel")->child("msg")->field("txt");
    EXPECT_EQ(typed->type(), TextField::Type::Input);
    EXPECT_EQ(typed->maxChars(), 12);
    EXPECT_EQ(typed->format().size, 18);  // the line's own size over the style's
}

TEST(ClipLibrary, NestedClassesAndGroups) {
    Assets assets;
    ClipPtr panel = knobLibrary(assets)->create("Panel");
    ClipPtr inner = panel->child("inner");
    // The place comes from the use line in Panel, and so does the starting frame: without frame=on
    // the clip would start on its first label, off.
    EXPECT_EQ(inner->x(), 5);
    EXPECT_EQ(inner->y(), 7);
    EXPECT_EQ(inner->currentLabel(), "on");
    EXPECT_EQ(inner->field("txt")->text(), "Okay");
    EXPECT_FALSE(panel->child("msg")->visible());
    EXPECT_EQ(panel->child("hit")->alpha(), 0);
    // Each clip is new: changing one leaves the next alone.
    inner->field("txt")->setText("Changed");
    EXPECT_EQ(knobLibrary(assets)->create("Panel")->child("inner")->field("txt")->text(), "Okay");
}

TEST(ClipLibrary, EveryChildTakesItsLooksAndSwitches) {
    Assets assets;
    ClipPtr panel = knobLibrary(assets)->create("Panel");
    // The assertion below ends the test if nothing is found, so the later lines never follow a
    // null pointer.
    const auto shade = panel->find("shade");
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->x(), 3);
    // A single scale on the line sets both directions.
    EXPECT_EQ(shade->scaleX(), 0.5);
    EXPECT_EQ(shade->scaleY(), 0.5);
    EXPECT_EQ(shade->rotation(), 90);
    EXPECT_EQ(shade->alpha(), 0.25);
    EXPECT_EQ(shade->blendMode(), BlendMode::Multiply);
    EXPECT_EQ(shade->colorTransform(), ColorTransform::tint(QColor(255, 0, 0)));
    EXPECT_TRUE(shade->cacheAsBitmap());
    EXPECT_FALSE(shade->mouseEnabled());
    // The mask is named in the file but must become the very child of this panel: the pointers are
    // compared, not the names.
    EXPECT_EQ(shade->mask(), panel->find("hit"));
    ClipPtr holder = panel->child("holder");
    // On a group, clickthrough turns off the group itself and what it holds; on a text field it
    // only has the field to turn off.
    EXPECT_FALSE(holder->mouseEnabled());
    EXPECT_FALSE(holder->mouseChildren());
}

TEST(ClipLibrary, MissingClassThrowsNamingIt) {
    Assets assets;
    auto library = knobLibrary(assets);
    // Asking with has gives a plain false, while create throws for the same name.
    EXPECT_FALSE(library->has("RB_nothing"));
    try {
        library->create("RB_nothing");
        // FAIL returns from the test without throwing, so the handler below runs only for the
        // library's own error.
        FAIL() << "no error";
    } catch (const ClipLibraryError& e) {
        EXPECT_NE(std::string(e.what()).find("\"RB_nothing\""), std::string::npos) << e.what();
    }
}

TEST(ClipLibrary, MissingChildThrowsNamingIt) {
    Assets assets;
    ClipPtr knob = knobLibrary(assets)->create("Knob");
    try {
        knob->child("nothing");
        FAIL() << "no error";
    } catch (const MissingChild& e) {
        EXPECT_NE(std::string(e.what()).find("nothing"), std::string::npos) << e.what();
    }
}

TEST(ClipLibrary, BadFilesAndMissingPicturesFailTheLoadWithFileAndLine) {
    Assets assets;
    assets.clip(QStringLiteral("shared/bad.clip"), QStringLiteral("clip A\n  art face ui/gone\n  wobble\n"));
    try {
        ClipLibrary::load(assets.path());
        FAIL() << "no error";
    } catch (const ClipLibraryError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("shared/bad.clip:2: no picture ui/gone for face"), std::string::npos) << what;
        EXPECT_NE(what.find("shared/bad.clip:3: unknown statement \"wobble\""), std::string::npos) << what;
    }
    // A folder that does not exist is an error of the same type, not an empty library.
    EXPECT_THROW(ClipLibrary::load(assets.path() + QStringLiteral("/nowhere")), ClipLibraryError);
}

}  // namespace
