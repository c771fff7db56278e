#include "Bench.h"

#include <platform/stage/Clip.h>
#include <platform/stage/Stage.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

// Pans a dense map of tile clips in four layers across a 1920 × 1080 window,
// painted in software, against a bare loop that blits the same pre-scaled
// sprites at the same places, the two taking turns frame by frame.
namespace {

using namespace vellane::stage;

constexpr int kSide = 50;  // squares along each edge of the map
constexpr int kLayers = 4;
constexpr double kSquare = 100;
constexpr int kArtPerLayer = 12;
constexpr int kFrames = 240;
const QSize kWindow(1920, 1080);

// A tile picture: a few tones and an outline, different for every layer and variant.
QImage makeArt(int layer, int variant) {
    QRandomGenerator rng(static_cast<quint32>(layer * 100 + variant));
    const int size = layer == 3 ? 70 : 100;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(layer == 0 ? QColor(0xea, 0xd8, 0xad) : Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = QColor::fromHsv(static_cast<int>(rng.bounded(360)), 90, 160, layer == 0 ? 255 : 220);
    p.setPen(QPen(QColor(0x2b, 0x1d, 0x12), 2.4));
    p.setBrush(tone);
    if (layer == 2)
        p.drawRect(QRectF(0, 0, size, 18));  // an edge piece along the north side
    else
        p.drawRoundedRect(QRectF(4, 4, size - 8, size - 8), 10, 10);
    return img;
}

struct Tile {
    int layer, art, rotation;
    double x, y;
};

struct Scene {
    std::vector<std::vector<QImage>> art;
    std::vector<Tile> tiles;
    ClipPtr map;
};

Scene buildScene(Stage& stage) {
    Scene s;
    s.art.resize(kLayers);
    for (int l = 0; l < kLayers; ++l)
        for (int v = 0; v < kArtPerLayer; ++v) s.art[l].push_back(makeArt(l, v));
    s.map = Clip::make("map");
    QRandomGenerator rng(7);
    const int perLayer = kSide * kSide;
    for (int l = 0; l < kLayers; ++l) {
        auto layer = Clip::make("layer" + std::to_string(l));
        for (int i = 0; i < perLayer; ++i) {
            const Tile t{l, static_cast<int>(rng.bounded(kArtPerLayer)),
                         l >= 2 ? 90 * static_cast<int>(rng.bounded(4)) : 0, (i % kSide) * kSquare,
                         (i / kSide) * kSquare};
            s.tiles.push_back(t);
            auto tile = Clip::make();
            auto img = Clip::make("pImg");
            const QImage& pic = s.art[l][t.art];
            img->graphics().image(pic, QPointF(-pic.width() / 2.0, -pic.height() / 2.0));
            tile->addChild(img);
            tile->setPosition(t.x, t.y);
            tile->setRotation(t.rotation);
            layer->addChild(tile);
        }
        s.map->addChild(layer);
    }
    stage.root()->addChild(s.map);
    return s;
}

// The map's place at frame i: a steady pan by fractional steps, turning back at the edges.
QPointF panAt(int i, double zoom) {
    const double span = kSide * kSquare * zoom;
    const double roomX = std::max(1.0, span - kWindow.width()),
                 roomY = std::max(1.0, span - kWindow.height());
    auto bounce = [](double v, double room) {
        const double m = std::fmod(v, 2 * room);
        return m < room ? m : 2 * room - m;
    };
    return QPointF(-bounce(i * 7.3, roomX) + 50 * zoom, -bounce(i * 4.1, roomY) + 50 * zoom);
}

double percentile(std::vector<double> v, double q) {
    std::ranges::sort(v);
    return v[std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(q * v.size())) - 1)];
}

double mean(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / v.size();
}

struct Figures {
    double meanMs, p95Ms, bareMs;
    std::size_t sprites;
};

// The stage's frame and the bare loop's frame of the same place take turns,
// so that a change of the machine's load moves both figures alike.
Figures measure(Stage& stage, Scene& scene, double zoom) {
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied), bareFrame = frame;
    scene.map->setScale(zoom);

    // The bare loop's sprites, scaled and turned once.
    std::vector<std::vector<std::array<QImage, 4>>> sprites(kLayers);
    for (int l = 0; l < kLayers; ++l)
        for (const QImage& a : scene.art[l]) {
            std::array<QImage, 4> turns;
            const QImage scaled = a.scaled(a.size() * zoom, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            for (int r = 0; r < 4; ++r) turns[r] = scaled.transformed(QTransform().rotate(90 * r));
            sprites[l].push_back(turns);
        }
    auto bareLoop = [&](QPointF at) {
        std::size_t drawn = 0;
        QPainter p(&bareFrame);
        p.fillRect(bareFrame.rect(), Qt::black);
        for (const Tile& tile : scene.tiles) {
            const QImage& s = sprites[tile.layer][tile.art][tile.rotation / 90];
            const int x = static_cast<int>(std::lround(at.x() + tile.x * zoom - s.width() / 2.0));
            const int y = static_cast<int>(std::lround(at.y() + tile.y * zoom - s.height() / 2.0));
            if (x >= kWindow.width() || y >= kWindow.height() || x + s.width() <= 0 || y + s.height() <= 0)
                continue;
            p.drawImage(x, y, s);
            ++drawn;
        }
        return drawn;
    };
    auto elapsedMs = [](const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; };

    std::vector<double> ms, bare;
    std::size_t drawn = 0;
    for (int i = -10; i < kFrames; ++i) {
        const QPointF at = panAt(std::max(i, 0), zoom);
        scene.map->setPosition(at.x(), at.y());
        QElapsedTimer t;
        t.start();
        {
            QPainter p(&frame);
            stage.paint(p);
        }
        const double stageMs = elapsedMs(t);
        t.restart();
        drawn = bareLoop(at);
        if (i >= 0) {
            ms.push_back(stageMs);
            bare.push_back(elapsedMs(t));
        }
    }
    return {mean(ms), percentile(ms, 0.95), mean(bare), drawn};
}

int runFrame(const bench::Report& report) {
    Stage stage(kWindow);
    stage.setFrameRate(1);  // frames are painted by the loop here, not by the clock
    Scene scene = buildScene(stage);
    double worstRatio = 0, worstP95 = 0;
    for (int zoom : {1, 4}) {
        const Figures f = measure(stage, scene, 1.0 / zoom);
        const std::string z = "zoom" + std::to_string(zoom);
        report.put(z + ".sprites", static_cast<double>(f.sprites));
        report.put(z + ".mean_ms", f.meanMs);
        report.put(z + ".bare_ms", f.bareMs);
        report.put(z + ".p95_ms", f.p95Ms);
        report.put(z + ".ratio", f.meanMs / f.bareMs);
        worstRatio = std::max(worstRatio, f.meanMs / f.bareMs);
        worstP95 = std::max(worstP95, f.p95Ms);
    }
    report.put("ratio", worstRatio);
    report.put("p95_ms", worstP95);
    return 0;
}

const bench::Register registered("frame", "pan 10,000 tile clips in four layers at 1920 x 1080, zoom 1 and 4",
                                 runFrame);

}  // namespace
