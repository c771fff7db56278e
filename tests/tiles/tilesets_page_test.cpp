// The tilesets page shows every filter whole within the page, each button
// and its caption clear of its neighbours.

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/testing/Application.h"
#include "tiles/palette/TileFilters.h"

#include <gtest/gtest.h>

namespace {

using namespace vellane;

TEST(TilesetsPage, EveryFilterButtonAndItsCaptionLieWithinThePageAndApart) {
    stage::testing::ensureApplication();
    auto page = stage::ClipLibrary::make("Tilesets_pgCNT");
    constexpr double kPageWidth = 480;  // the design page, which the layout scales
    // The vertical ruler covers the page's left edge in a portrait window.
    const double ruler = stage::ClipLibrary::make("VRuler")->child("bar")->width() / 1.25;
    struct Button {
        std::string name;
        QRectF hit, words;
    };
    std::vector<Button> buttons;
    for (const auto& child : page->children()) {
        if (child->name().rfind("tileFilter_", 0) != 0) continue;
        auto button = std::static_pointer_cast<stage::Clip>(child);
        const auto* filter = tiles::findTileFilter(QString::fromStdString(child->name().substr(11)));
        ASSERT_TRUE(filter) << child->name();
        auto caption = button->field("txt");
        caption->setText(filter->caption);
        // Whole in the book face and in the readable one, which is wider.
        stage::TextFormat readable = caption->format();
        readable.font = stage::ClipLibrary::fontFamily(stage::FontRole::Readable);
        readable.bold = true;
        const stage::TextFormat book = caption->format();
        for (const auto& format : {readable, book}) {
            caption->setFormat(format);
            // Within the box, less the gutter on either side of the words.
            EXPECT_LE(caption->textWidth(), caption->width() - 4)
                << filter->caption.toStdString() << " is cut short in " << format.font.toStdString();
        }
        // Where the caption's words stand, centred in its box.
        const QRectF box = caption->bounds(page.get());
        const double width = caption->textWidth();
        buttons.push_back({child->name(), button->child("hit")->bounds(page.get()),
                           QRectF(box.center().x() - width / 2, box.top(), width, box.height())});
    }
    EXPECT_EQ(buttons.size(), tiles::tileFilters().size() - 1) << "every filter but \"all\" has its button";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& a = buttons[i];
        EXPECT_GE(std::min(a.hit.left(), a.words.left()), ruler) << a.name << " lies under the ruler";
        EXPECT_LE(std::max(a.hit.right(), a.words.right()), kPageWidth)
            << a.name << " reaches beyond the page";
        EXPECT_GE(std::min(a.hit.width(), a.hit.height()), 44 / 1.25)
            << a.name << " is too small to the finger";
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            const Button& b = buttons[j];
            EXPECT_FALSE(a.hit.intersects(b.hit)) << a.name << " and " << b.name << " share taps";
            EXPECT_FALSE(a.words.intersects(b.words)) << a.name << " and " << b.name << " captions touch";
        }
    }
}

}  // namespace
