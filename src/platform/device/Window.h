#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWindow;

namespace vellane::device {

// The native window on desktop, and the screen it shows on.
class AppWindow {
public:
    virtual ~AppWindow() = default;

    virtual QSize size() const = 0;
    virtual void setSize(QSize size) = 0;
    virtual QPoint position() const = 0;
    virtual void move(QPoint topLeft) = 0;
    virtual bool isFullScreen() const = 0;
    virtual void showFullScreen() = 0;
    virtual void showNormal() = 0;
    virtual void minimise() = 0;
    virtual void close() = 0;
    // Hands a press over to the window manager: a move of the window, or a
    // resize from an edge or corner.
    virtual void startSystemMove() = 0;
    virtual void startSystemResize(Qt::Edges edges) = 0;
    virtual void hidePointer() = 0;
    // The screen in device pixels, and the part of it not taken by panels.
    virtual QSize screenResolution() const = 0;
    virtual QRect visibleBounds() const = 0;
    // Touch devices turn the screen; a desktop window stays as it is.
    virtual void requestOrientation(bool landscape) = 0;

    // Runs at every change of the window's size, also during a resize.
    std::function<void(QSize)> onResized;
};

// A window of Qt's, such as the stage's host.
class QtAppWindow final : public AppWindow {
public:
    explicit QtAppWindow(QWindow& window);
    ~QtAppWindow() override;

    QSize size() const override;
    void setSize(QSize size) override;
    QPoint position() const override;
    void move(QPoint topLeft) override;
    bool isFullScreen() const override;
    void showFullScreen() override;
    void showNormal() override;
    void minimise() override;
    void close() override;
    void startSystemMove() override;
    void startSystemResize(Qt::Edges edges) override;
    void hidePointer() override;
    QSize screenResolution() const override;
    QRect visibleBounds() const override;
    void requestOrientation(bool landscape) override;

private:
    QWindow& window_;
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

// The edge or corner that a press on the frame resizes from: the outer thirds
// of each direction name an edge, both together a corner; the middle names
// none. The press and the area are in the same unit.
std::optional<Qt::Edges> resizeEdgeAt(QPointF press, QSizeF area);

}  // namespace vellane::device
