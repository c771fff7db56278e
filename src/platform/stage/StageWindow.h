#pragma once

#include <QRasterWindow>

#include <functional>

namespace vellane::stage {

class Stage;

// A native window that shows a stage: the stage takes the window's logical
// size and device pixel ratio (sharp on high-DPI screens), receives its input
// and is painted only when it changed. The stage hears Activate and
// Deactivate as the window gains and loses the focus, and Exiting when the
// application is about to quit.
class StageWindow : public QRasterWindow {
public:
    explicit StageWindow(Stage& stage, QWindow* parent = nullptr);
    ~StageWindow() override;

    Stage& stage() { return stage_; }
    // Asked when the user closes the window; returning false keeps it open
    // (the application asks first and ends itself). Without one it closes.
    void setCloseRequest(std::function<bool()> ask) { closeRequest_ = std::move(ask); }
    // Frames painted since the window opened (for checks of idle painting).
    long long framesPainted() const { return framesPainted_; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;

private:
    void syncSize();
    void updateCursor();

    Stage& stage_;
    std::function<bool()> closeRequest_;
    QMetaObject::Connection quitting_;
    long long framesPainted_ = 0;
    bool handCursor_ = false;
};

}  // namespace vellane::stage
