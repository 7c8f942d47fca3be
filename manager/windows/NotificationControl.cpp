#include "manager/windows/NotificationControl.h"

#include "manager/windows/QtText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

NotificationControl::NotificationControl(QWidget* window) : Control(window) {}

void NotificationControl::OnCreate() { text_ = FromQt(GetWindow()->windowTitle()); }

void NotificationControl::OnPaint(QPainter& painter) {
    const QColor colour(0xFF, 0xC0, 0xC0);
    const QRect area = GetWindow()->rect();
    painter.fillRect(area, colour);
    const QFontMetrics metrics(GetWindow()->font());
    // The text stands as far from the top as from the left: centred in the band's height.
    const int margin = (area.bottom() + 1 - metrics.height()) / 2;
    painter.setPen(GetWindow()->palette().color(QPalette::WindowText));
    painter.drawText(margin, margin + metrics.ascent(), ToQt(text_));
}
