/*
 * Connects a native raster window to a stage in both directions. Size and pixel ratio flow from
 * the window to the stage, and events that are not the window's own are offered to the stage
 * first. The stage's repaint requests become update() calls, and Qt answers those later with a
 * paint event in which the stage draws itself.
 */
#include "StageWindow.h"

#include "Stage.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPainter>
#include <QResizeEvent>

namespace vellane::stage {

StageWindow::StageWindow(Stage& stage, QWindow* parent) : QRasterWindow(parent), stage_(stage) {
    stage_.setRepaintRequest([this] { update(); });
    syncSize();
}

StageWindow::~StageWindow() {
    // The stage still holds a callback that captures this window, so it is emptied before the
    // window goes away.
    stage_.setRepaintRequest({});
}

void StageWindow::syncSize() {
    stage_.setDevicePixelRatio(devicePixelRatio());
    stage_.setSize(size());
}

bool StageWindow::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::UpdateRequest:
        case QEvent::Expose:
        case QEvent::Resize:
        case QEvent::Paint:
            break;  // the window's own
        case QEvent::ScreenChangeInternal:
            syncSize();
            update();
            break;
        case QEvent::Close:
            // A refusal ends the event here; the base class does not see it and the window stays
            // open.
            if (closeRequest_ && !closeRequest_()) {
                e->ignore();
                return true;
            }
            break;
        default:
            if (stage_.handleQtEvent(e)) {
                updateCursor();
                return true;
            }
            break;
    }
    return QRasterWindow::event(e);
}

void StageWindow::updateCursor() {
    const bool hand = stage_.pointerOverButton();
    if (hand == handCursor_) return;
    handCursor_ = hand;
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void StageWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    stage_.paint(painter);
    ++framesPainted_;
}

void StageWindow::resizeEvent(QResizeEvent* e) {
    syncSize();
    QRasterWindow::resizeEvent(e);
}

void StageWindow::exposeEvent(QExposeEvent* e) {
    syncSize();
    QRasterWindow::exposeEvent(e);
}

}  // namespace vellane::stage
