/*
 * Gives stage tests a Qt application, a virtual clock and a 200 x 200 stage, plus helpers that
 * make filled clips and images.
 */
#pragma once

#include <platform/stage/Clip.h>
#include <platform/stage/Clock.h>
#include <platform/stage/Stage.h>
#include <platform/stage/testing/Application.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace vellane::stage::test {

struct WithApplication {
    WithApplication() { testing::ensureApplication(); }
};

// A stage on a virtual clock.
class StageTest : public ::testing::Test, WithApplication {
protected:
    void SetUp() override { stage.restartFrames(); }

    ClipPtr box(std::string name, QRectF r, QColor c = Qt::red) {
        auto clip = Clip::make(std::move(name));
        clip->graphics().rect(r, Fill::solid(c));
        return clip;
    }
    static QImage solidImage(QSize size, QColor c) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(c);
        return img;
    }

    // The order matters: members are built from top to bottom, so the clock is in use before the
    // stage is made and stays in use until the stage is gone.
    VirtualClock clock;
    ScopedClock useClock{clock};
    Stage stage{QSize(200, 200)};
};

}  // namespace vellane::stage::test
