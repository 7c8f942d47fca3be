#include "manager/windows/NotificationControl.h"

#include "manager/windows/Clipboard.h"
#include "manager/windows/QtText.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The text stands as far from the top as from the left: a line centred in a band of kHeight.
int Margin(const QFont& font) { return std::max(0, (NotificationControl::kHeight - QFontMetrics(font).height()) / 2); }

// Lays `text` out in lines of at most `width` pixels, breaking between words where it can and
// inside a long word (a path, a host name) where it must. Returns the height of the lines.
int LayOut(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(y));
}

}  // namespace

NotificationControl::NotificationControl(QWidget* window) : Control(window) {}

void NotificationControl::OnCreate() {
    text_ = FromQt(GetWindow()->windowTitle());
    QWidget* window = GetWindow();
    window->setToolTip(ToQt(text_));
    auto* copy = new QAction(QStringLiteral("&Copy"), window);
    QObject::connect(copy, &QAction::triggered, window, [text = text_] { Clipboard().SetText(text); });
    window->addAction(copy);
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}

int NotificationControl::HeightFor(const std::wstring& text, const QFont& font, int width) {
    const int margin = Margin(font);
    QTextLayout layout(ToQt(text), font);
    return std::max(kHeight, LayOut(layout, width - 2 * margin) + 2 * margin);
}

void NotificationControl::OnPaint(QPainter& painter) {
    const QColor colour(0xFF, 0xC0, 0xC0);
    QWidget* window = GetWindow();
    const QRect area = window->rect();
    painter.fillRect(area, colour);
    const int margin = Margin(window->font());
    QTextLayout layout(ToQt(text_), window->font());
    LayOut(layout, area.width() - 2 * margin);
    painter.setPen(window->palette().color(QPalette::WindowText));
    layout.draw(&painter, QPointF(margin, margin));
}
