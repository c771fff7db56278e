/*
 * Adapts a QWindow to the AppWindow interface, mostly by passing calls straight on. Width and
 * height changes are both forwarded to onResized, and the connections are cut when the adapter is
 * destroyed. The window is held by reference and must outlive the adapter. A separate function
 * maps a press to the edges it resizes from.
 */
#include "platform/device/Window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace vellane::device {

struct QtAppWindow::Watch {
    QMetaObject::Connection width, height;
};

QtAppWindow::QtAppWindow(QWindow& window) : window_(window), watch_(std::make_unique<Watch>()) {
    auto resized = [this] {
        // onResized is looked up at each change, so it may be set or replaced after construction.
        // A resize in both directions calls it twice, once per signal.
        if (onResized) onResized(window_.size());
    };
    watch_->width = QObject::connect(&window_, &QWindow::widthChanged, resized);
    watch_->height = QObject::connect(&window_, &QWindow::heightChanged, resized);
}

QtAppWindow::~QtAppWindow() {
    // The handlers capture `this` and have no context object to end them, so without this the
    // window would call into a destroyed adapter.
    QObject::disconnect(watch_->width);
    QObject::disconnect(watch_->height);
}

QSize QtAppWindow::size() const {
    return window_.size();
}
void QtAppWindow::setSize(QSize size) {
    window_.resize(size);
}
QPoint QtAppWindow::position() const {
    return window_.position();
}
void QtAppWindow::move(QPoint topLeft) {
    window_.setPosition(topLeft);
}
bool QtAppWindow::isFullScreen() const {
    return window_.windowStates().testFlag(Qt::WindowFullScreen);
}
void QtAppWindow::showFullScreen() {
    window_.showFullScreen();
}
void QtAppWindow::showNormal() {
    window_.showNormal();
}
void QtAppWindow::minimise() {
    window_.showMinimized();
}
void QtAppWindow::close() {
    window_.close();
}
void QtAppWindow::startSystemMove() {
    window_.startSystemMove();
}
void QtAppWindow::startSystemResize(Qt::Edges edges) {
    window_.startSystemResize(edges);
}
void QtAppWindow::hidePointer() {
    window_.setCursor(Qt::BlankCursor);
}

QSize QtAppWindow::screenResolution() const {
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    // An empty size means that no screen is known.
    return screen ? screen->size() * screen->devicePixelRatio() : QSize();
}

QRect QtAppWindow::visibleBounds() const {
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    // In Qt's logical pixels, the unit of position() and size(), unlike screenResolution().
    return screen ? screen->availableGeometry() : QRect();
}

void QtAppWindow::requestOrientation(bool) {}

std::optional<Qt::Edges> resizeEdgeAt(QPointF press, QSizeF area) {
    // In a 300 by 300 area the limits are 99 and 198: a press at (50, 150) gives the left edge,
    // (50, 20) the top left corner, and (150, 150) none.
    Qt::Edges edges;
    if (press.y() < 0.33 * area.height()) edges |= Qt::TopEdge;
    if (press.y() > 0.66 * area.height()) edges |= Qt::BottomEdge;
    if (press.x() < 0.33 * area.width()) edges |= Qt::LeftEdge;
    if (press.x() > 0.66 * area.width()) edges |= Qt::RightEdge;
    if (!edges) return std::nullopt;
    return edges;
}

}  // namespace vellane::device
