#pragma once
#include "manager/windows/Control.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

class ControlWindow;
class QScrollBar;
class RuleControl;
class RulesViewport;

// The rules editor: a column of rule rows (RuleControl) of which 4 are in view, with a vertical
// scroll bar that is disabled while every row fits. Rows are added by AddRow and removed by their
// own Delete button; the last row cannot be removed. The rows follow the editor's enabled state.
// Tab runs through the rows in their order, and a row that takes the focus outside the view is
// scrolled into it.
class RulesControl : public Control {
public:
    static constexpr const wchar_t* kClassName = L"Rules Control";
    static constexpr int kPageSize = 4;

    explicit RulesControl(QWidget* window);
    // Stops listening to the focus changes and to the viewport: the window's children, destroyed
    // after this object, still cause both as they go.
    ~RulesControl() override;

    void OnCreate() override;
    void OnEnable(bool enabled) override;
    // `from` is a row whose Delete was clicked.
    void OnCommand(int id, int code, QWidget* from) override;
    // The scroll bar's request (a QAbstractSlider action) with the position it proposes.
    void OnVScroll(int request, int position) override;

    // A new row below the others (the view is not moved).
    RuleControl* AddRow();
    unsigned GetRowCount() const { return static_cast<unsigned>(rows_.size()); }
    // The row at `position`.
    RuleControl* GetRow(unsigned position) const;
    // With more rows than fit, shows the last 4.
    void ScrollToEnd();

    // The first row in view.
    int GetScrollPosition() const;
    QScrollBar* GetScrollBar() const { return bar_; }
    int GetRowHeight() const { return rowHeight_; }

private:
    void UpdateScrollBar();
    void LayOut();
    void ScrollTo(int position);
    void UpdateDeleteButtons();
    void ChainFocus(RuleControl* row);
    void ScrollIntoView(QWidget* focus);

    std::vector<QPointer<ControlWindow>> rows_;
    RulesViewport* viewport_ = nullptr;
    QScrollBar* bar_ = nullptr;
    int rowHeight_ = 30;
    QMetaObject::Connection focusWatch_;
};

// Makes the classes "Rules Control" and "Rule Control" known, so that a template can place the
// editor. Registering again does no harm.
void RegisterRulesControlClasses();
