// The clip file format: what a file says reaches the records, and every
// fault is named with its file and line.

#include "platform/stage/ClipLibraryParser.h"

#include <gtest/gtest.h>

using namespace vellane::stage;

namespace {

const char* const kPieces = R"(# a comment line
colour ink #2b1d12
style label font=title size=26 colour=ink align=center leading=3

clip Knob
  frames off on
  art face ui/knob x=-4 y=-6 frames=off
  art face ui/knob_on x=-4 y=-6 frames=on alpha=0.5
  text txt x=10 y=11 w=200 h=40 style=label text="Okay \"now\"\rthen" clickthrough

clip Panel : Knob   # built on another class
  set txt text="Panel" size=30
  rect hit w=40 h=20 fill=#80112233 radius=4 alpha=0
  group msg x=26 y=284 hidden
    text txt x=1 y=2 w=3 h=4 style=label input multiline maxlength=12
  use inner Knob x=5 scale=2 frame=on mask=hit

template Ring metal size=1
  art rim ui/ring_{metal} scale={size}
family Ring_{metal} = Ring metal=gold,steel
clip Ring_big = Ring metal=gold size=3

template Badge : Knob word
  set txt text="{word}"
clip Badge_new = Badge word=New
)";

// Runs the parser's three steps in the order they need: colours first, so that styles can name
// them, then the statements, then finish for the checks that need the whole set. The picture check
// given here accepts every path, so no art file has to exist and missing pictures never show up
// among the diagnostics.
struct Parsed {
    ClipParser parser;
    explicit Parsed(const QString& text, const QString& file = QStringLiteral("test.clip")) {
        parser.readPalette(file, text);
        parser.parse(file, text);
        parser.finish([](const QString&) { return true; });
    }
    const ClassDef& cls(const char* name) { return parser.result().classes.at(QString::fromUtf8(name)); }
    QStringList messages() const {
        QStringList out;
        for (const auto& d : parser.diagnostics()) out << d.text();
        return out;
    }
};

TEST(ClipFormat, ReadsChildrenFramesAndText) {
    Parsed p(QString::fromUtf8(kPieces));
    ASSERT_TRUE(p.parser.diagnostics().empty()) << p.messages().join(u'\n').toStdString();

    const ClassDef& knob = p.cls("Knob");
    EXPECT_EQ(knob.frameCount, 2);
    EXPECT_EQ(knob.frameLabels, (QStringList{"off", "on"}));
    // Both pictures are named face and differ only in their frames, so children are taken by
    // index: 0 for off, 1 for on, 2 for the text.
    ASSERT_EQ(knob.children.size(), 3u);
    const ChildDef& on = knob.children[1];
    EXPECT_EQ(on.kind, ChildKind::Art);
    EXPECT_EQ(on.art, "ui/knob_on");
    EXPECT_EQ(on.x, -4);
    EXPECT_EQ(on.y, -6);
    EXPECT_EQ(on.alpha, 0.5);
    ASSERT_TRUE(on.frames);
    // Frames count from 1 in the order of their labels: off is 1 and on is 2, so frames=on becomes
    // the run from 2 to 2.
    EXPECT_EQ(on.frames->first, 2);
    EXPECT_EQ(on.frames->last, 2);
    EXPECT_EQ(on.pos.line, 8);

    const ChildDef& txt = knob.children[2];
    // Here the C++ compiler resolves the escapes, so the expected text holds real quotes and a
    // carriage return.
    EXPECT_EQ(txt.text.text, QString::fromUtf8("Okay \"now\"\rthen"));
    EXPECT_EQ(txt.text.width, 200);
    // The clickthrough switch is what turns the mouse off for this field.
    EXPECT_FALSE(txt.mouseEnabled);
    EXPECT_FALSE(txt.frames);  // every frame

    const TextStyleDef& label = p.parser.result().styles.at("label");
    EXPECT_EQ(label.font, FontRole::Title);
    EXPECT_EQ(label.align, TextAlign::Center);
    EXPECT_EQ(label.colour, QColor(0x2b, 0x1d, 0x12));
    EXPECT_EQ(label.leading, 3);
}

TEST(ClipFormat, BaseChildrenComeFirstAndSetChangesThem) {
    Parsed p(QString::fromUtf8(kPieces));
    const ClassDef& panel = p.cls("Panel");
    // Three children come from Knob, then hit, msg and inner follow. The set line changes the
    // inherited txt in place and adds nothing, and the txt inside msg belongs to msg.
    ASSERT_EQ(panel.children.size(), 6u);
    EXPECT_EQ(panel.frameLabels, (QStringList{"off", "on"}));  // inherited
    EXPECT_EQ(panel.children[2].text.text, "Panel");
    EXPECT_EQ(panel.children[2].text.size, 30);
    EXPECT_EQ(p.cls("Knob").children[2].text.text,
              QString::fromUtf8("Okay \"now\"\rthen"));  // base untouched

    const ChildDef& hit = panel.children[3];
    // Eight digits put alpha first: #80112233 is alpha 80, red 11, green 22, blue 33. QColor takes
    // alpha last, hence the different order.
    EXPECT_EQ(hit.rect.fill, QColor(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(hit.rect.radius, 4);

    const ChildDef& msg = panel.children[4];
    EXPECT_FALSE(msg.visible);
    ASSERT_EQ(msg.children.size(), 1u);
    EXPECT_TRUE(msg.children[0].text.input);
    EXPECT_TRUE(msg.children[0].text.multiline);
    EXPECT_EQ(msg.children[0].text.maxLength, 12);

    const ChildDef& inner = panel.children[5];
    EXPECT_EQ(inner.className, "Knob");
    // The record keeps the frame's label and the mask's name as written, not a frame number or a
    // link to the child.
    EXPECT_EQ(inner.startFrame, "on");
    EXPECT_EQ(inner.scaleX, 2);
    EXPECT_EQ(inner.mask, "hit");
}

TEST(ClipFormat, TemplatesMakeFamilies) {
    Parsed p(QString::fromUtf8(kPieces));
    // The parameter is filled in twice: metal=gold gives the class name Ring_gold and the picture
    // path ui/ring_gold.
    EXPECT_EQ(p.cls("Ring_gold").children.at(0).art, "ui/ring_gold");
    EXPECT_EQ(p.cls("Ring_steel").children.at(0).art, "ui/ring_steel");
    EXPECT_EQ(p.cls("Ring_steel").children.at(0).scaleX, 1);  // the default
    EXPECT_EQ(p.cls("Ring_big").children.at(0).scaleX, 3);
    EXPECT_FALSE(p.parser.result().classes.count("Ring"));  // a template is no class

    // The base gives the three children and both frames; the template's own set line only replaces
    // the text of the third, with {word} filled in as New.
    const ClassDef& badge = p.cls("Badge_new");  // a template built on a class
    ASSERT_EQ(badge.children.size(), 3u);
    EXPECT_EQ(badge.frameCount, 2);
    EXPECT_EQ(badge.children[2].text.text, "New");
}

TEST(ClipFormat, FamilyRangesCount) {
    // A range includes both ends and may start below zero: -2..2 makes five classes, and the sign
    // stays in the name, as in Digit_-2.
    Parsed p(
        QStringLiteral("template Digit n\n  frames 1\n  art d ui/digit_{n}\n"
                       "family Digit_{n} = Digit n=-2..2\n"));
    ASSERT_TRUE(p.parser.diagnostics().empty()) << p.messages().join(u'\n').toStdString();
    for (const char* name : {"Digit_-2", "Digit_-1", "Digit_0", "Digit_1", "Digit_2"})
        EXPECT_TRUE(p.parser.result().classes.count(QString::fromUtf8(name))) << name;
}

// Each fault, alone in a file, is reported at its line with a message that says what is wrong.
struct Fault {
    const char* text;
    // Counted from 1 within this text alone; the test adds the line it puts in front.
    int line;
    // A part of the expected message, not the whole of it.
    const char* message;
};

class ClipFormatFault : public testing::TestWithParam<Fault> {};

TEST_P(ClipFormatFault, NamesFileLineAndFault) {
    const Fault& f = GetParam();
    // Entries that say style=s need this style to exist, or they would fail for want of it and not
    // for the fault they are about.
    const QString base = QStringLiteral("style s font=body size=20\n");
    Parsed p(base + QString::fromUtf8(f.text), QStringLiteral("pages/bad.clip"));
    ASSERT_FALSE(p.parser.diagnostics().empty()) << f.text;
    const QString first = p.parser.diagnostics().front().text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("pages/bad.clip:%1: ").arg(f.line + 1)))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QString::fromUtf8(f.message))) << first.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ClipFormatFault,
    testing::Values(
        Fault{"clip A\n  art x ui/a\n  wobble y\n", 3, "unknown statement \"wobble\""},
        Fault{"clip A\n  art x ui/a x=left\n", 2, "x wants a number"},
        Fault{"clip A\n  text t w=10 h=10 style=s text=\"open\n", 2, "not closed"},
        Fault{"clip A\n  text t w=10 h=10 style=nosuch\n", 2, "no text style nosuch"},
        Fault{"clip A\n  text t style=s\n", 2, "needs a size"},
        Fault{"clip A\n  use b Missing\n", 2, "no clip class Missing"},
        Fault{"clip A : Nowhere\n", 1, "which is no clip"},
        Fault{"clip A\n  frames up down\n  art f ui/a frames=over\n", 3, "has no frames \"over\""},
        Fault{"clip A\n  frames 3\n  art f ui/a frames=1,3\n", 3, "one run of frames"},
        Fault{"clip A\n  art f ui/a tint=mauve\n", 2, "unknown colour \"mauve\""},
        Fault{"clip A\n  art f ui/a alpha=2\n", 2, "alpha lies from 0 to 1"},
        Fault{"clip A\n  art f ui/a\n    art g ui/b\n", 3, "only a group holds"},
        Fault{"clip A\n  rect r w=1 h=1 mask=r\n", 2, "no other child"},
        Fault{"clip A\n  set nothing x=1\n", 2, "has no child nothing"},
        Fault{"clip A\n  art f ui/a\nclip A\n", 3, "already defined at pages/bad.clip:2"},
        Fault{"clip A\n  use b B\nclip B\n  use a A\n", 1, "clips hold each other: A > B > A"},
        Fault{"template T p\n  art a ui/{q}\nclip X = T p=1\n", 2, "unknown parameter {q} (making X)"},
        Fault{"template T p\n  art a ui/{p}\nclip X = T\n", 3, "needs p="},
        Fault{"clip X = Nothing a=1\n", 1, "no template Nothing"},
        Fault{"  clip A\n", 1, "belongs under a clip"}, Fault{"clip A\n\tart f ui/a\n", 2, "not tabs"},
        Fault{"button A\n", 1, "unknown statement \"button\""}));

TEST(ClipFormat, MissingPictureNamesIt) {
    ClipParser parser;
    const QString text = QStringLiteral("clip A\n  art face ui/nowhere\n");
    parser.parse(QStringLiteral("a.clip"), text);
    // The check gets the path as the clip file writes it, with no folder or extension, and returns
    // false for a picture that is not there.
    parser.finish([](const QString& path) { return path != u"ui/nowhere"; });
    ASSERT_EQ(parser.diagnostics().size(), 1u);
    EXPECT_EQ(parser.diagnostics()[0].text(), "a.clip:2: no picture ui/nowhere for face");
}

TEST(ClipFormat, ColoursAreKnownAcrossFiles) {
    ClipParser parser;
    const QString pieces = QStringLiteral("style s font=body colour=wax\n");
    const QString palette = QStringLiteral("colour wax #8c2a1e\n");
    // Every file's colours are read before any file is parsed. The style in a.clip uses wax, which
    // only b.clip defines, and a.clip is parsed first, so reading and parsing file by file would
    // leave the colour unknown.
    for (const auto& [file, text] :
         {std::pair{QStringLiteral("a.clip"), pieces}, {QStringLiteral("b.clip"), palette}})
        parser.readPalette(file, text);
    parser.parse(QStringLiteral("a.clip"), pieces);
    parser.parse(QStringLiteral("b.clip"), palette);
    // Neither file names a picture, so there is nothing to ask a picture check about.
    parser.finish({});
    EXPECT_TRUE(parser.diagnostics().empty());
    EXPECT_EQ(parser.result().styles.at("s").colour, QColor(0x8c, 0x2a, 0x1e));
}

TEST(ClipFormat, OneRunReportsEveryFaultOnceInLineOrder) {
    Parsed p(
        QStringLiteral("clip A\n  art f ui/a x=no\n  group g\n    text t w=1 h=1 style=s text=\"open\n"
                       "  frob\n"));
    const QStringList expected{
        "test.clip:2: x wants a number, not \"no\"",
        "test.clip:4: a quoted text is not closed",
        "test.clip:4: no text style s for t",
        "test.clip:5: unknown statement \"frob\" in clip A; use frames, art, text, use, rect, group or set",
    };
    // The joined lists are compared whole, so a missing, repeated, extra or misplaced message
    // fails the test.
    EXPECT_EQ(p.messages().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

}  // namespace
