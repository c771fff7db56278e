#include "Fixtures.h"

#include <platform/stage/Render.h>
#include <platform/stage/TextField.h>

#include <QDir>
#include <QPainter>

namespace vellane::stage::test {
namespace {

class PaintTest : public StageTest {
protected:
    QImage shot() { return stage.snapshot().convertToFormat(QImage::Format_ARGB32); }
    static QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }
    // Where pictures of this test are written, to be looked at.
    static QString out(const QString& name) {
        const QString dir = qEnvironmentVariable("VELLANE_BUILD_DIR", QDir::tempPath()) + "/test-output";
        QDir().mkpath(dir);
        return dir + "/" + name;
    }
};

// Squares side by side at fractional scales and offsets leave no gap of
// the background between them, whether drawn as rectangles or as pictures.
TEST_F(PaintTest, NoSeamsAtFractionalScales) {
    stage.setBackground(Qt::black);
    const QImage tile = solidImage({100, 100}, QColor(200, 180, 120));
    for (double scale : {0.37, 0.5, 0.8333, 1.3, 2.71}) {
        stage.root()->removeChildren();
        auto map = Clip::make("map");
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                auto sq = Clip::make();
                if ((i + j) % 2)
                    sq->graphics().rect({-50, -50, 100, 100}, Fill::solid(QColor(200, 180, 120)));
                else
                    sq->graphics().image(tile, QPointF(-50, -50));
                sq->setPosition(i * 100, j * 100);
                map->addChild(sq);
            }
        map->setScale(scale);
        map->setPosition(3.3, 7.7);
        stage.root()->addChild(map);
        const QImage img = shot();
        const QRectF covered = map->bounds(nullptr) & QRectF(0, 0, 200, 200);
        for (int y = static_cast<int>(std::ceil(covered.top())) + 1; y < covered.bottom() - 1; ++y)
            for (int x = static_cast<int>(std::ceil(covered.left())) + 1; x < covered.right() - 1; ++x)
                ASSERT_EQ(at(img, x, y), QColor(200, 180, 120))
                    << "seam at " << x << "," << y << " scale " << scale;
    }
}

// A picture as large as the window (the fog over a map) panned by
// fractions of a pixel keeps one size: each size would be a sprite of the
// window's size scaled afresh.
TEST_F(PaintTest, AWindowSizedPicturePannedByFractionsIsScaledOnce) {
    stage.setSpriteCacheLimit(64u << 20);
    auto fog = Clip::make("fog");
    fog->graphics().image(solidImage({100, 100}, Qt::black), QRectF(0, 0, 210.5, 210.5), true);
    stage.root()->addChild(fog);
    for (double x : {-5.0, -4.8, -4.5, -4.3, -4.1, -3.6}) {
        fog->setPosition(x, -5.25);
        shot();
    }
    EXPECT_LE(stage.spriteCacheBytes(), std::size_t(211 * 211 * 4));
}

// A map cut into cells, some kept as one bitmap and some still painted tile by
// tile, inside a window scaled to the screen: where two cells meet, at every
// zoom and at odd pans, no line of the ground shows.
TEST_F(PaintTest, CachedCellsMeetWithoutSeams) {
    stage.setBackground(Qt::black);
    const QColor floor(200, 180, 120);
    const QImage grain = solidImage({54, 54}, floor);
    for (double screen : {1.08, 1.35, 0.9})
        for (bool throughDevice : {false, true}) {
            // The screen's scale is the window's or the device's own pixel ratio.
            stage.setDevicePixelRatio(throughDevice ? screen : 1);
            for (int zoom : {1, 2, 4}) {
                for (QPointF pan : {QPointF(3.3, 7.7), QPointF(-1017.5, -683.25), QPointF(-50, -50),
                                    QPointF(100, 100), QPointF(-41.51, 12.49)}) {
                    stage.root()->removeChildren();
                    auto window = Clip::make("window");
                    window->setScale(throughDevice ? 1 : screen);
                    window->setPosition(0, 0);
                    auto map = Clip::make("map");
                    for (int cx = -2; cx < 2; ++cx)
                        for (int cy = -2; cy < 2; ++cy) {
                            auto cell = Clip::make();
                            for (int i = 0; i < 8; ++i)
                                for (int j = 0; j < 8; ++j) {
                                    // A square as the library makes one: a flat face under
                                    // its grain, each a child set back to the corner.
                                    auto sq = Clip::make();
                                    auto face = box("face", {0, 0, 100, 100}, floor);
                                    auto art = Clip::make("grain");
                                    art->graphics().image(grain, QRectF(0, 0, 100, 100));
                                    for (const ClipPtr& c : {face, art}) {
                                        c->setPosition(-50, -50);
                                        sq->addChild(c);
                                    }
                                    sq->setPosition((cx * 8 + i) * 100, (cy * 8 + j) * 100);
                                    cell->addChild(sq);
                                }
                            cell->setCacheAsBitmap((cx + cy) % 2 == 0);
                            map->addChild(cell);
                        }
                    map->setScale(1.0 / zoom);
                    map->setPosition(pan.x(), pan.y());
                    window->addChild(map);
                    stage.root()->addChild(window);
                    const QImage img = shot();
                    const double ratio = throughDevice ? screen : 1;
                    const QRectF covered = QTransform::fromScale(ratio, ratio).mapRect(map->bounds(nullptr)) &
                                           QRectF(QPointF(0, 0), img.size());
                    for (int y = static_cast<int>(std::ceil(covered.top())) + 1; y < covered.bottom() - 1;
                         ++y)
                        for (int x = static_cast<int>(std::ceil(covered.left())) + 1; x < covered.right() - 1;
                             ++x)
                            ASSERT_EQ(at(img, x, y), floor)
                                << "seam at " << x << "," << y << " screen " << screen << " zoom " << zoom
                                << " pan " << pan.x() << "," << pan.y() << " device " << throughDevice;
                }
            }
        }
    stage.setDevicePixelRatio(1);
}

TEST_F(PaintTest, CompositionOfAlphaMultiplyMaskTintAndGradient) {
    stage.setBackground(Qt::white);
    auto root = stage.root();
    // Group opacity: two overlapping halves at alpha 0.5 as one layer show no darker overlap.
    auto group = Clip::make("group");
    group->addChild(box("a", {0, 0, 60, 40}, Qt::blue));
    group->addChild(box("b", {30, 0, 60, 40}, Qt::blue));
    group->setBlendMode(BlendMode::Layer);
    group->setAlpha(0.5);
    root->addChild(group);
    // Multiply: grey over a red stripe darkens it.
    root->addChild(box("stripe", {0, 50, 200, 20}, Qt::red));
    auto shade = box("shade", {100, 45, 40, 30}, QColor(128, 128, 128));
    shade->setBlendMode(BlendMode::Multiply);
    root->addChild(shade);
    // Soft mask: a green square shown only inside the left half.
    auto masked = box("masked", {0, 80, 80, 40}, Qt::green);
    auto mask = box("mask", {0, 72, 40, 48}, Qt::black);
    root->addChild(mask);
    masked->setMask(mask);
    root->addChild(masked);
    // Tint: a white picture tinted fully red keeps its shape.
    auto tinted = Clip::make("tinted");
    tinted->graphics().image(solidImage({30, 30}, Qt::white), QPointF(100, 90));
    tinted->setColorTransform(ColorTransform::tint(Qt::red, 1));
    root->addChild(tinted);
    // Gradient from black to white, left to right.
    auto grad = Clip::make("grad");
    grad->graphics().rect({0, 130, 200, 20},
                          Fill::linear({0, 0}, {200, 0}, {{0, Qt::black}, {1, Qt::white}}));
    root->addChild(grad);

    const QImage img = shot();
    img.save(out("composition.png"));
    EXPECT_EQ(at(img, 45, 20), at(img, 10, 20)) << "overlap inside a layer is not darker";
    EXPECT_NEAR(at(img, 10, 20).red(), 128, 2);
    EXPECT_EQ(at(img, 120, 60), QColor(128, 0, 0)) << "multiply darkens the red";
    EXPECT_EQ(at(img, 120, 48), QColor(128, 128, 128)) << "multiply over white keeps grey";
    EXPECT_EQ(at(img, 20, 100), QColor(Qt::green));
    EXPECT_EQ(at(img, 60, 100), QColor(Qt::white)) << "outside the mask nothing shows";
    EXPECT_EQ(at(img, 20, 75), QColor(Qt::white)) << "the mask itself is not painted";
    EXPECT_EQ(at(img, 115, 105), QColor(Qt::red));
    EXPECT_LT(at(img, 10, 140).red(), 30);
    EXPECT_GT(at(img, 190, 140).red(), 225);
}

TEST_F(PaintTest, TurnedAndMirroredPicturesLandOnTheirPixels) {
    QImage arrow(20, 10, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::blue);
    for (int y = 0; y < 10; ++y) arrow.setPixelColor(19, y, Qt::red);  // the right edge is red
    stage.setBackground(Qt::white);
    auto turned = Clip::make("turned");
    turned->graphics().image(arrow, QPointF(-10, -5));
    turned->setPosition(50, 50);
    turned->setRotation(90);  // the red edge now faces down
    auto mirrored = Clip::make("mirrored");
    mirrored->graphics().image(arrow, QPointF(-10, -5));
    mirrored->setPosition(150, 50);
    mirrored->setScaleX(-1);  // the red edge now faces left
    stage.root()->addChild(turned);
    stage.root()->addChild(mirrored);
    const QImage img = shot();
    EXPECT_EQ(at(img, 50, 59), QColor(Qt::red));
    EXPECT_EQ(at(img, 50, 41), QColor(Qt::blue));
    EXPECT_EQ(at(img, 140, 50), QColor(Qt::red));
    EXPECT_EQ(at(img, 159, 50), QColor(Qt::blue));
}

TEST_F(PaintTest, BitmapCacheFollowsChangesInside) {
    auto layer = Clip::make("layer");
    auto inner = box("inner", {0, 0, 50, 50}, Qt::red);
    layer->addChild(inner);
    layer->setCacheAsBitmap(true);
    stage.root()->addChild(layer);
    EXPECT_EQ(at(shot(), 25, 25), QColor(Qt::red));
    layer->setX(100);  // moving the cached layer keeps its picture
    EXPECT_EQ(at(shot(), 125, 25), QColor(Qt::red));
    inner->graphics().clear();
    inner->graphics().rect({0, 0, 50, 50}, Fill::solid(Qt::green));
    EXPECT_EQ(at(shot(), 125, 25), QColor(Qt::green));
}

// A layer of many tiles paints from a list of its own; every kind of change
// inside must still show at the next frame.
TEST_F(PaintTest, ALargeLayerShowsEveryChangeInside) {
    stage.setBackground(Qt::white);
    auto layer = Clip::make("layer");
    std::vector<ClipPtr> tiles;
    for (int i = 0; i < 40; ++i) {
        auto tile = Clip::make();
        auto art = Clip::make("pImg");
        art->graphics().image(solidImage({10, 10}, Qt::blue), QPointF(-5, -5));
        tile->addChild(art);
        tile->setPosition(5 + (i % 20) * 10, 5 + (i / 20) * 10);
        layer->addChild(tile);
        tiles.push_back(tile);
    }
    stage.root()->addChild(layer);
    EXPECT_EQ(at(shot(), 35, 5), QColor(Qt::blue));
    tiles[3]->setVisible(false);
    EXPECT_EQ(at(shot(), 35, 5), QColor(Qt::white));
    tiles[3]->setVisible(true);
    tiles[3]->setY(105);
    EXPECT_EQ(at(shot(), 35, 105), QColor(Qt::blue));
    tiles[3]->child("pImg")->setColorTransform(ColorTransform::tint(Qt::red));
    EXPECT_EQ(at(shot(), 35, 105), QColor(Qt::red));
    tiles[4]->child("pImg")->graphics().clear();
    tiles[4]->child("pImg")->graphics().rect({-5, -5, 10, 10}, Fill::solid(Qt::green));
    EXPECT_EQ(at(shot(), 45, 5), QColor(Qt::green));
    tiles[5]->setAlpha(0.5);
    EXPECT_NEAR(at(shot(), 55, 5).red(), 128, 2);
    layer->removeChild(*tiles[6]);
    EXPECT_EQ(at(shot(), 65, 5), QColor(Qt::white));
    layer->setX(100);  // moving the whole layer
    EXPECT_EQ(at(shot(), 105, 5), QColor(Qt::blue));
}

TEST_F(PaintTest, HighDpiStageIsPaintedAtDeviceResolution) {
    stage.setDevicePixelRatio(2);
    auto edge = box("edge", {0, 0, 10.5, 10}, Qt::red);
    stage.root()->addChild(edge);
    const QImage img = stage.snapshot();
    EXPECT_EQ(img.size(), QSize(400, 400));
    const QImage plain = img.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(plain.pixelColor(20, 5), QColor(Qt::red)) << "half a unit is one device pixel";
    EXPECT_NE(plain.pixelColor(21, 5), QColor(Qt::red));
}

TEST_F(PaintTest, RepaintIsAskedOnlyAfterAChange) {
    int requests = 0;
    stage.setRepaintRequest([&] { ++requests; });
    auto b = box("b", {0, 0, 10, 10});
    stage.root()->addChild(b);
    clock.advance(100);
    EXPECT_EQ(requests, 1) << "many frames, one request until painted";
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&target);
        stage.paint(p);
    }
    clock.advance(1000);
    EXPECT_EQ(requests, 1) << "a still stage asks for nothing";
    b->setX(5);
    clock.advance(20);
    EXPECT_EQ(requests, 2);
}

TEST_F(PaintTest, DrawsAClipIntoAnImage) {
    auto token = Clip::make("token");
    token->graphics().ellipse({-20, -20, 40, 40}, Fill::solid(Qt::red));
    // A box of fixed size, so that the picture does not depend on the fonts
    // of the machine.
    auto label = TextField::make("txt");
    label->setAutoSize(AutoSize::None);
    label->setWidth(10);
    label->setHeight(20);
    label->setText("A");
    label->setPosition(-5, -10);
    token->addChild(label);
    token->setPosition(300, 300);  // its own place does not matter
    token->setAlpha(0.2);
    const QImage img = drawToImage(*token, 2.0).convertToFormat(QImage::Format_ARGB32);
    img.save(out("token.png"));
    EXPECT_EQ(img.size(), QSize(80, 80));
    EXPECT_EQ(img.pixelColor(40, 4), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0);
}

}  // namespace
}  // namespace vellane::stage::test
