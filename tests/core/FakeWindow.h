/*
 * Stands in for the native window: most calls that change it land in public fields that a test
 * reads back. Setting the size runs the resize callback within the same call, after the new size
 * is stored.
 */
#pragma once

#include "platform/device/Window.h"

#include <optional>

// A native window that keeps what it is told, on a 1920 × 1080 screen.
struct FakeWindow final : vellane::device::AppWindow {
    QSize size_{600, 1000};
    bool fullScreen = false;
    bool minimised = false;
    bool pointerHidden = false;
    // Counts startSystemMove() only; move() leaves no trace.
    int moves = 0;
    std::optional<Qt::Edges> resizeFrom;

    QSize size() const override { return size_; }
    void setSize(QSize s) override {
        size_ = s;
        if (onResized) onResized(s);
    }
    QPoint position() const override { return {}; }
    void move(QPoint) override {}
    bool isFullScreen() const override { return fullScreen; }
    void showFullScreen() override { fullScreen = true; }
    void showNormal() override { fullScreen = false; }
    void minimise() override { minimised = true; }
    void close() override {}
    void startSystemMove() override { ++moves; }
    void startSystemResize(Qt::Edges edges) override { resizeFrom = edges; }
    void hidePointer() override { pointerHidden = true; }
    QSize screenResolution() const override { return {1920, 1080}; }
    // Forty pixels shorter than the screen, so the usable height cannot pass for the full
    // resolution.
    QRect visibleBounds() const override { return {0, 0, 1920, 1040}; }
    void requestOrientation(bool) override {}
};
