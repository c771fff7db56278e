/*
 * Computes the stage area from the device's shape and derives the texts and class names that go
 * with it. computeLayout starts from the 600 by 1000 design rectangle and widens or heightens it,
 * never both, recording the growth as a spread from which the edges are reckoned. The functions
 * hold no state.
 */
#include "core/Layout.h"

#include <QStringList>

namespace vellane::core {

namespace {

QSizeF measure(const LayoutInput& in) {
    // A forced size is taken as it stands and is not turned for landscape mode.
    if (in.forcedRatio) return in.forcedSize;
    QSizeF s = in.screen;
    if (in.landscapeMode && s.height() > s.width()) s.transpose();
    return s;
}

}  // namespace

Layout computeLayout(const LayoutInput& input) {
    Layout l;
    const QSizeF device = measure(input);
    l.deviceWidth = device.width();
    l.deviceHeight = device.height();
    l.widthRatio = l.deviceWidth / l.appWidth;
    l.heightRatio = l.deviceHeight / l.appHeight;

    // The smaller ratio is the tighter direction, so the other one grows. Equal ratios leave 600
    // by 1000 unchanged.
    if (l.widthRatio < l.heightRatio) {
        // A 1080 by 1920 screen has a width ratio of 1.8, so 1920 / 1.8 - 1000 gives 66 after
        // truncation. The branch condition keeps the difference from going negative, which the
        // unsigned type could not hold.
        l.heightSpread = static_cast<unsigned>(l.deviceHeight / l.widthRatio - l.appHeight);
        const double tallest = l.appWidth * Layout::maxVAspectRatio;
        if (double(l.appHeight + l.heightSpread) / l.appWidth > Layout::maxVAspectRatio) {
            // This needs the design height, so it precedes the change to appHeight. A 1080 by 2160
            // screen would reach 1200; the cap makes it 1140, with a spread of 140 and pagesY 70.
            l.heightSpread = static_cast<unsigned>(tallest) - l.appHeight;
            l.appHeight = static_cast<unsigned>(tallest);
            l.pagesY = l.heightSpread / 2.0;
        } else {
            l.appHeight += l.heightSpread;
        }
    } else if (l.heightRatio < l.widthRatio) {
        l.widthSpread = static_cast<unsigned>(l.deviceWidth / l.heightRatio - l.appWidth);
        if (double(l.appWidth + l.widthSpread) / l.appHeight > Layout::maxHAspectRatio) {
            // A 2400 by 1080 screen would reach 2222; the cap gives 2000 and a spread of 1400.
            l.appWidth = static_cast<unsigned>(l.appHeight * Layout::maxHAspectRatio);
            l.widthSpread = l.appWidth - 600;
        } else {
            l.appWidth += l.widthSpread;
        }
    }
    // Landscape mode selects the widescreen pages even when the area itself is upright.
    l.widescreenAspect = l.appWidth > l.appHeight || input.landscapeMode;
    return l;
}

QString metricsBlock(QSizeF resolution, QSizeF stage, QSizeF fullScreen, const QString& bounds,
                     const QString& visibleBounds) {
    const auto n = [](double v) { return QString::number(v); };
    // The empty last entry and the added return end the block with a blank line, which separates
    // it from the next one.
    return QStringList{"deviceWidth",
                       "capabilitiesX=" + n(resolution.width()),
                       "stageWidth=" + n(stage.width()),
                       "fullScreenWidth=" + n(fullScreen.width()),
                       "",
                       "deviceHeight",
                       "capabilitiesY=" + n(resolution.height()),
                       "stageHeight=" + n(stage.height()),
                       "fullScreenHeight=" + n(fullScreen.height()),
                       "",
                       "Screen.bounds=" + bounds,
                       "Screen.visibleBounds=" + visibleBounds,
                       ""}
               .join('\r') +
           '\r';
}

QString pageClassFor(QString pageClass, bool widescreen) {
    // A name already in the wanted form passes through unchanged.
    return widescreen ? pageClass.replace("_pg", "_ws") : pageClass.replace("_ws", "_pg");
}

}  // namespace vellane::core
