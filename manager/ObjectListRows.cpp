/*
 * Item delegate that draws list rows from a Source callback instead of the model's data. paint
 * asks the source for the row at the index and draws nothing when the answer is empty. DrawRow and
 * DrawFocus are static, so ObjectSelectorRows reuses them for its own rows. The 48-pixel row holds
 * the 32-pixel icon with 8 pixels around it, and the text starts 48 pixels in.
 */
#include "manager/ObjectListRows.h"

#include "manager/Icons.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/QtText.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
constexpr int kListIconInset = 8;
constexpr int kListIconSize = 32;
constexpr int kTextLeft = 48;
}  // namespace

ObjectListRows::ObjectListRows(Source source, QObject* parent) : QStyledItemDelegate(parent), source_(std::move(source)) {}

void ObjectListRows::DrawRow(QPainter& painter, const QStyleOptionViewItem& option, int iconId,
                             const std::wstring& text) {
    // A selected row takes the highlight colours for its background and text; any other row takes
    // the base and text colours.
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    const QRect& row = option.rect;
    painter.fillRect(row, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    // A number that names no icon draws nothing.
    LoadIcon(iconId).paint(&painter, QRect(row.left() + kListIconInset, row.top() + kListIconInset, kListIconSize, kListIconSize));
    painter.setFont(option.font);
    painter.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The text box runs from 48 pixels in to the row's bottom-right corner, and the text is drawn
    // on one line, centred vertically.
    painter.drawText(QRect(QPoint(row.left() + kTextLeft, row.top()), row.bottomRight()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQt(text));
}

void ObjectListRows::DrawFocus(QPainter& painter, const QStyleOptionViewItem& option) {
    if (!(option.state & QStyle::State_HasFocus)) return;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QStyleOptionFocusRect focus;
    focus.initFrom(option.widget);
    focus.rect = option.rect;
    focus.backgroundColor = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
    // When the option carries no widget, the application's style draws the focus frame.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, option.widget);
}

// Width 0 leaves the row's width to the view; only the height is fixed.
QSize ObjectListRows::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return QSize(0, kRowHeight); }

void ObjectListRows::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The painter's state is saved and restored around the drawing, because DrawRow changes its
    // font and pen.
    painter->save();
    GuardedPaint(
        [&] {
            const std::optional<Row> row = source_(index.row());
            if (!row) return;
            // Icon numbers carry flags above their low 16 bits.
            DrawRow(*painter, option, row->iconId & 0xFFFF, row->text);
            DrawFocus(*painter, option);
        },
        qobject_cast<QWidget*>(parent()));
    painter->restore();
}
