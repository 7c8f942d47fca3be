/*
 * Item delegate for the object selector. It draws each kind's icon and short name through
 * ObjectListRows::DrawRow, the description in a column shared by all rows, and then the focus
 * frame. The column position comes from the widest short name in the current font, recomputed on
 * each draw. RowWidth sizes the whole row for sizeHint and for the list's minimum width.
 */
#include "manager/ObjectSelectorRows.h"

#include "manager/KindList.h"
#include "manager/ObjectListRows.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/QtText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kSelectorIconInset = 8;
constexpr int kSelectorIconSize = 32;
constexpr int kNameLeft = 48;
// Room between the name column and the description column. A widest name of 120 pixels starts the
// descriptions at 120 + 64 = 184 from the row's left.
constexpr int kDescriptionGap = 64;
constexpr int kRightMargin = 8;
}  // namespace

ObjectSelectorRows::Layout ObjectSelectorRows::RowLayout(const QRect& row, int widestName) {
    Layout layout;
    layout.icon = QRect(row.left() + kSelectorIconInset, row.top() + kSelectorIconInset, kSelectorIconSize, kSelectorIconSize);
    layout.name = QRect(QPoint(row.left() + kNameLeft, row.top()), row.bottomRight());
    // The description column is measured from the row's left edge, so it is the same for every
    // row.
    layout.description = QRect(QPoint(row.left() + widestName + kDescriptionGap, row.top()), row.bottomRight());
    return layout;
}

ObjectSelectorRows::ObjectSelectorRows(std::shared_ptr<const KindList> kinds, QObject* parent)
    : QStyledItemDelegate(parent), kinds_(std::move(kinds)) {}

// An empty kind list gives 0.
int ObjectSelectorRows::WidestName(const QFont& font) const {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (std::size_t i = 0; i < kinds_->GetCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(ToQt(kinds_->GetAt(i).GetName(false))));
    return widest;
}

int ObjectSelectorRows::RowWidth(const QFont& font) const {
    const QFontMetrics metrics(font);
    int description = 0;
    for (std::size_t i = 0; i < kinds_->GetCount(); ++i)
        description = std::max(description, metrics.horizontalAdvance(ToQt(kinds_->GetAt(i).GetDescription())));
    // For example, a widest name of 120 and a widest description of 200 give 120 + 64 + 200 + 8 =
    // 392.
    return WidestName(font) + kDescriptionGap + description + kRightMargin;
}

QSize ObjectSelectorRows::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The width is the full row width, so the view knows the width that shows every description
    // whole.
    return QSize(RowWidth(option.font), kRowHeight);
}

void ObjectSelectorRows::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    GuardedPaint([&] { Draw(*painter, option, index); }, qobject_cast<QWidget*>(parent()));
    painter->restore();
}

void ObjectSelectorRows::Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::size_t row = static_cast<std::size_t>(index.row());
    // A row outside the kind list draws nothing.
    if (index.row() < 0 || row >= kinds_->GetCount()) return;
    const IObject& kind = kinds_->GetAt(row);
    const Layout layout = RowLayout(option.rect, WidestName(option.font));
    // DrawRow leaves the row's font and text pen on the painter, and the description below is
    // drawn with them.
    ObjectListRows::DrawRow(painter, option, kind.GetIconId(), kind.GetName(false));
    painter.drawText(layout.description, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ToQt(kind.GetDescription()));
    // The focus frame is drawn last, on top of the text.
    ObjectListRows::DrawFocus(painter, option);
}
