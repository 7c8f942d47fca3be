#pragma once
#include <QRect>
#include <QStyledItemDelegate>

#include <memory>

class KindList;

// Draws the object selector's rows: 48 pixels high, the kind's icon 8 pixels in from the row's
// left and top, its short name from 48 pixels, and its description in one column for all rows,
// which starts 64 pixels further than the widest name is long.
class ObjectSelectorRows : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 48;

    struct Layout {
        QRect icon;
        QRect name;
        QRect description;
    };
    // Where the parts of a row go, for a row rectangle and the width of the widest name.
    static Layout RowLayout(const QRect& row, int widestName);

    ObjectSelectorRows(std::shared_ptr<const KindList> kinds, QObject* parent);

    // The width of the widest short name in `font`.
    int WidestName(const QFont& font) const;
    // The width a row needs to show its whole description.
    int RowWidth(const QFont& font) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    std::shared_ptr<const KindList> kinds_;
};
