#pragma once

#include <QSizeF>
#include <QString>

namespace vellane::core {

// The application is drawn for a 480 × 800 page shown at 1.25 times, the
// 600 × 1000 design rectangle. The area grows beyond it, in one direction
// only, until it has the device's shape, up to 1.9 times as high as wide or
// twice as wide as high.
struct LayoutInput {
    QSizeF screen;               // as the platform reports it
    bool landscapeMode = false;  // the device option
    bool forcedRatio = false;    // measure `forcedSize` instead of the screen
    QSizeF forcedSize{600, 1000};
};

struct Layout {
    static constexpr int baseAppWidth = 480;
    static constexpr int baseAppHeight = 800;
    static constexpr double appResizer = 1.25;
    static constexpr double maxVAspectRatio = 1.9;
    static constexpr double maxHAspectRatio = 2.0;

    double deviceWidth = 0;
    double deviceHeight = 0;
    double widthRatio = 1;
    double heightRatio = 1;
    unsigned appWidth = 600;
    unsigned appHeight = 1000;
    unsigned widthSpread = 0;
    unsigned heightSpread = 0;
    double pagesY = 0;  // the pages layer moves down when the height is capped
    bool widescreenAspect = false;

    // Stage coordinates of the area's edges and centre.
    double leftAlign() const { return -(widthSpread / 2.0); }
    double rightAlign() const { return appWidth - widthSpread / 2.0; }
    double topAlign() const { return -(heightSpread / 2.0); }
    double bottomAlign() const { return appHeight - heightSpread / 2.0; }
    double centerAlignH() const { return leftAlign() + appWidth / 2.0; }
    double centerAlignV() const { return topAlign() + appHeight / 2.0; }
};

// One layout pass; the same input always gives the same layout.
Layout computeLayout(const LayoutInput& input);

// The metrics block that each pass adds to the log carried by reports.
QString metricsBlock(QSizeF resolution, QSizeF stage, QSizeF fullScreen, const QString& bounds,
                     const QString& visibleBounds);

// Page class names switch between the portrait "_pg" and widescreen "_ws" forms.
QString pageClassFor(QString pageClass, bool widescreen);

}  // namespace vellane::core
