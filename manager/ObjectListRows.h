#pragma once
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <string>

// Draws the 48-pixel rows of the account list and of an account's action list: the object's icon
// 8 pixels in from the row's left and top, and one line of text from 48 pixels, centred
// vertically. The rows are drawn from the model objects, not from the list's items.
class ObjectListRows : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 48;

    struct Row {
        int iconId = 0;
        std::wstring text;
    };
    // The row at an index, or nothing when the index names no object (then nothing is drawn).
    using Source = std::function<std::optional<Row>(int index)>;

    ObjectListRows(Source source, QObject* parent);

    // The background, the icon and the text of one row; `selected` chooses the colours.
    static void DrawRow(QPainter& painter, const QStyleOptionViewItem& option, int iconId, const std::wstring& text);
    // The focus rectangle, when the row has the focus.
    static void DrawFocus(QPainter& painter, const QStyleOptionViewItem& option);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Source source_;
};
