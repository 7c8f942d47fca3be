/*
 * Keeps the editor's rows in rows_, in display order, and places them by hand inside the viewport:
 * row i sits at (i minus the scroll value) times rowHeight_, so rows outside the four in view lie
 * outside the viewport and are clipped. Adding a row or deleting one updates the bar's range, lays
 * the rows out again and resets the Delete buttons. Scroll bar actions and focus changes both end
 * in ScrollTo, which sets the bar's value and lays out. The viewport calls LayOut whenever it is
 * resized.
 */
#include "manager/RulesControl.h"

#include "base/Exception.h"
#include "manager/RuleControl.h"
#include "manager/RulesViewport.h"
#include "manager/windows/ControlClasses.h"
#include "manager/windows/ControlWindow.h"
#include "base/SystemErrorText.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

// A null window, such as a row whose QPointer has gone null, throws kControlNotFound; any other
// window is handed to CheckedCast as a RuleControl.
RuleControl* RowOf(const ControlWindow* window, std::uint32_t line) {
    if (!window) throw Exception(platform::errors::kControlNotFound, line, L"rulescontrol");
    return CheckedCast<RuleControl>(window->GetControl(), line, L"rulescontrol");
}

// The nearest widget before `editor` in the tab order that takes the focus and is not part of
// the editor; null when the editor comes first.
QWidget* TabPredecessor(QWidget* editor) {
    // Walks the focus chain backwards, skipping the widgets inside the editor, such as the rows'
    // own lists and buttons; coming back round to the editor or reaching a top-level window ends
    // the search with null.
    for (QWidget* w = editor->previousInFocusChain(); w && w != editor; w = w->previousInFocusChain()) {
        if (w->isWindow()) return nullptr;
        if (!editor->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) return w;
    }
    return nullptr;
}

}  // namespace

RulesControl::RulesControl(QWidget* window) : Control(window) {}

RulesControl::~RulesControl() {
    QObject::disconnect(focusWatch_);
    if (viewport_) viewport_->Detach();
}

void RulesControl::OnCreate() {
    QWidget* window = GetWindow();
    // The viewport takes all spare width (stretch 1) and the bar only its own width.
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new QScrollBar(Qt::Vertical, window);
    // The viewport gets the bar so that wheel turns reach it, and LayOut as its resize callback,
    // so the rows follow every change in width.
    viewport_ = new RulesViewport(window, bar_, [this] { LayOut(); });
    layout->addWidget(viewport_, 1);
    layout->addWidget(bar_);
    // Rows are as high as their children need in the font in use; the view is 4 rows high.
    const QSize row = RuleControl::Measure(window);
    rowHeight_ = row.height();
    // A row is never narrower than it needs to be; the bar's width comes on top.
    window->setMinimumWidth(row.width() + bar_->sizeHint().width());
    // Exactly four rows high: with rows 30 pixels high the editor is 120 pixels high.
    window->setFixedHeight(kPageSize * rowHeight_);
    window->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar counts rows, not pixels: one step is one row and one page is four rows.
    bar_->setSingleStep(1);
    bar_->setPageStep(kPageSize);
    // With no rows yet the range is 0..0 and the bar is disabled.
    UpdateScrollBar();
    // OnVScroll decides the position for each action; sliderPosition is where a drag has put the
    // slider.
    QObject::connect(bar_, &QAbstractSlider::actionTriggered, window,
                     [this](int action) { Guard([&] { OnVScroll(action, bar_->sliderPosition()); }); });
    // Every focus change in the application arrives here; ScrollIntoView ignores widgets outside
    // the rows.
    focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, window,
                                   [this](QWidget*, QWidget* now) { Guard([&] { ScrollIntoView(now); }); });
    // Off until its owner switches the rules on.
    window->setEnabled(false);
}

// The Delete buttons are set again from the row count whenever the editor's enabled state changes.
void RulesControl::OnEnable(bool) { UpdateDeleteButtons(); }

void RulesControl::OnCommand(int, int, QWidget* from) {
    // With fewer than two rows nothing is removed, so the editor keeps one row; a `from` that is
    // none of the rows is ignored.
    if (rows_.size() < 2) return;
    const auto found = std::find_if(rows_.begin(), rows_.end(), [from](const auto& row) { return row.data() == from; });
    if (found == rows_.end()) return;
    // The pointer is copied before the erase, which destroys the vector's entry.
    const QPointer<ControlWindow> row = *found;
    rows_.erase(found);
    // Shrinking the range also pulls the bar's value into it: with 6 rows at position 2, deleting
    // one leaves the range 0..1 and the value 1. LayOut then moves the later rows up by one.
    UpdateScrollBar();
    LayOut();
    UpdateDeleteButtons();
    if (row) {
        // The row may be the sender of the click being handled: it goes once the click is done.
        // Hiding it first hands its focus on to the next control.
        row->hide();
        row->deleteLater();
    }
}

// With four rows or fewer, every row is in view and no request moves anything.
void RulesControl::OnVScroll(int request, int position) {
    const int rows = static_cast<int>(rows_.size());
    if (rows <= kPageSize) return;
    const int current = bar_->value();
    int next = current;
    switch (request) {
    case QAbstractSlider::SliderSingleStepSub: next = current - 1; break;
    case QAbstractSlider::SliderSingleStepAdd: next = current + 1; break;
    case QAbstractSlider::SliderPageStepSub: next = current - kPageSize; break;
    case QAbstractSlider::SliderPageStepAdd: next = current + kPageSize; break;
    case QAbstractSlider::SliderMove: next = position; break;
    case QAbstractSlider::SliderToMinimum: next = 0; break;
    // This is clamped below to rows minus 4: with 7 rows, ToMaximum gives 6 and then 3, as does a
    // page step down from 2.
    case QAbstractSlider::SliderToMaximum: next = rows - 1; break;
    default: return;
    }
    // The last page always shows 4 rows.
    next = std::clamp(next, 0, rows - kPageSize);
    // Also when unchanged: the bar applies its own proposal after this request unless told ours.
    ScrollTo(next);
}

// The row window is created inside the viewport, so it is clipped with the others.
RuleControl* RulesControl::AddRow() {
    ControlWindow* window = ControlClasses::Create(RuleControl::kClassName, L"", viewport_, 273, L"rulescontrol");
    rows_.emplace_back(window);
    // The range is updated before LayOut, so the new row is placed at its own index, below the
    // view when more than four rows exist.
    UpdateScrollBar();
    LayOut();
    window->show();
    RuleControl* row = RowOf(window, 283);
    // This runs after the append, so adding a second row also enables the first row's Delete.
    UpdateDeleteButtons();
    ChainFocus(row);
    return row;
}

// rows_.at throws std::out_of_range for a position at or past the row count.
RuleControl* RulesControl::GetRow(unsigned position) const { return RowOf(rows_.at(position), 409); }

void RulesControl::ScrollToEnd() {
    const int rows = static_cast<int>(rows_.size());
    // With 6 rows the position becomes 2, showing rows 2 to 5.
    if (rows > kPageSize) ScrollTo(rows - kPageSize);
}

int RulesControl::GetScrollPosition() const { return bar_->value(); }

void RulesControl::UpdateScrollBar() {
    const int rows = static_cast<int>(rows_.size());
    // The top row can go no further than the count less a page: 6 rows give a range of 0..2.
    bar_->setRange(0, std::max(0, rows - kPageSize));
    // Shown but disabled while every row fits.
    bar_->setEnabled(rows > kPageSize);
}

void RulesControl::LayOut() {
    const int top = bar_->value();
    const int width = viewport_->width();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // With top 2 and rows 30 high, row 0 is at -60, row 2 at 0 and row 5 at 90. Null entries
        // are skipped.
        if (rows_[i]) rows_[i]->setGeometry(0, (static_cast<int>(i) - top) * rowHeight_, width, rowHeight_);
    }
}

void RulesControl::ScrollTo(int position) {
    bar_->setValue(position);
    // Setting the value does not move the rows, so they are laid out again.
    LayOut();
}

// Each row is passed through RowOf, which throws for a null entry.
void RulesControl::UpdateDeleteButtons() {
    // A lone row cannot be deleted.
    for (const auto& row : rows_) RowOf(row, 291)->EnableDelete(rows_.size() > 1);
}

void RulesControl::ChainFocus(RuleControl* row) {
    // A new row follows the previous row's Delete button in the tab order; the first row follows
    // whatever precedes the editor. With nothing before the editor the order is left as it is.
    QWidget* before = rows_.size() > 1 ? RowOf(rows_[rows_.size() - 2], 291)->GetDeleteButton() : TabPredecessor(GetWindow());
    if (!before) return;
    for (QWidget* next : {static_cast<QWidget*>(row->GetFieldList()), static_cast<QWidget*>(row->GetTestList()),
                          static_cast<QWidget*>(row->GetComparisonEdit()), static_cast<QWidget*>(row->GetDeleteButton())}) {
        // Chains field, test, comparison and Delete one after another.
        QWidget::setTabOrder(before, next);
        before = next;
    }
}

void RulesControl::ScrollIntoView(QWidget* focus) {
    // With four rows or fewer every row is already in view.
    if (!focus || rows_.size() <= static_cast<std::size_t>(kPageSize)) return;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i] || !rows_[i]->isAncestorOf(focus)) continue;
        const int row = static_cast<int>(i);
        const int top = bar_->value();
        // A row above the view becomes the top; a row below it becomes the last of four. With top
        // 0, focus in row 5 scrolls to 2.
        if (row < top) ScrollTo(row);
        else if (row >= top + kPageSize) ScrollTo(row - kPageSize + 1);
        return;
    }
}

// Each class name gets a factory that makes its control for a given window.
void RegisterRulesControlClasses() {
    ControlClasses::Register(RulesControl::kClassName,
                             [](QWidget* window) { return std::make_unique<RulesControl>(window); });
    ControlClasses::Register(RuleControl::kClassName, [](QWidget* window) { return std::make_unique<RuleControl>(window); });
}
