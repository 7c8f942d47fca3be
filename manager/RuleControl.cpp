/*
 * One row of the rule editor: a field list, a test list, a comparison text, a hidden description
 * and a Delete button. Build lays these out both for the live row and, in Measure, on a throwaway
 * widget that only yields a size. The setters select entries by exact text and throw when none
 * matches. SetSource records the rule and the values then shown, which IsUnchanged compares
 * against. Delete goes as a command to the nearest ancestor ControlWindow that has a control.
 */
#include "manager/RuleControl.h"

#include "base/Exception.h"
#include "common/rules/RuleTests.h"
#include "manager/windows/Commands.h"
#include "manager/windows/ControlWindow.h"
#include "manager/windows/QtText.h"
#include "base/SystemErrorText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace {

// Space above and below the children, so that rows stand apart.
constexpr int kPadding = 4;
// The horizontal gap between the children.
constexpr int kSpacing = 5;
// The comparison field's minimum width, counted in average characters.
constexpr int kComparisonChars = 44;

// SetField and SetTest compare against these texts exactly, so a stored rule must use the same
// spellings.
const wchar_t* const kFields[] = {L"From", L"To", L"Subject", L"Body"};
const wchar_t* const kTests[] = {rule_tests::kContains, rule_tests::kDoesNotContain, rule_tests::kBeginsWith,
                                 rule_tests::kEndsWith, rule_tests::kIsEqualTo};

struct Children {
    QComboBox* field;
    QComboBox* test;
    QLineEdit* comparison;
    QLabel* description;
    QPushButton* remove;
};

template <std::size_t N>
QComboBox* MakeList(QWidget* row, const wchar_t* const (&entries)[N]) {
    auto* list = new QComboBox(row);
    for (const wchar_t* entry : entries) list->addItem(ToQt(entry));
    // A fresh row shows the first field and the first test.
    list->setCurrentIndex(0);
    // Wide enough for the longest entry in the font in use.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

// The children in their tab order, laid out across the row.
Children Build(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, kPadding, 0, kPadding);
    layout->setSpacing(kSpacing);
    Children children{};
    children.field = MakeList(row, kFields);
    children.test = MakeList(row, kTests);
    children.comparison = new QLineEdit(row);
    // Comparison texts are kept whole, however long. The field takes the row's spare width, and is
    // wide enough by itself for a usual address, so that a stored one shows more than its tail.
    children.comparison->setMaxLength(std::numeric_limits<int>::max());
    // With an average character width of 7 px, the minimum width is 308 px.
    children.comparison->setMinimumWidth(children.comparison->fontMetrics().averageCharWidth() * kComparisonChars);
    children.description = new QLabel(row);
    // Only ShowReadOnly shows the description.
    children.description->hide();
    // A long description is cut at the row's end rather than pushing Delete out of it.
    children.description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    children.remove = new QPushButton(QStringLiteral("Delete"), row);
    // Keeps Enter in the row from pressing Delete.
    children.remove->setAutoDefault(false);
    layout->addWidget(children.field);
    layout->addWidget(children.test);
    // The comparison and the description share the stretch; only one of them is visible at a time.
    layout->addWidget(children.comparison, 1);
    layout->addWidget(children.description, 1);
    layout->addWidget(children.remove);
    return children;
}

void SelectExactly(QComboBox* list, const std::wstring& text) {
    const QString wanted = ToQt(text);
    for (int i = 0; i < list->count(); ++i) {
        // The match is exact and case-sensitive.
        if (list->itemText(i) == wanted) {
            list->setCurrentIndex(i);
            return;
        }
    }
    throw Exception(L"Item not found", 181, L"rulescontrol");
}

std::wstring SelectedText(const QComboBox* list) {
    // Empty when nothing is selected.
    return list->currentIndex() < 0 ? std::wstring() : FromQt(list->currentText());
}

}  // namespace

RuleControl::RuleControl(QWidget* window) : Control(window) {}

QSize RuleControl::Measure(const QWidget* context) {
    // A throwaway widget gives the row's size without touching a live row. Taking the context's
    // font makes the width follow the font in use, and the children go with the probe on return.
    QWidget probe;
    if (context) probe.setFont(context->font());
    Build(&probe);
    return probe.layout()->sizeHint();
}

void RuleControl::OnCreate() {
    const Children children = Build(GetWindow());
    field_ = children.field;
    test_ = children.test;
    comparison_ = children.comparison;
    description_ = children.description;
    delete_ = children.remove;
    // The click becomes a command to this control itself; OnCommand then passes it up.
    QObject::connect(delete_, &QPushButton::clicked, GetWindow(), [this] { SendCommand(0, BN_CLICKED, delete_); });
}

void RuleControl::OnCommand(int, int code, QWidget* from) {
    if (from != delete_) return;
    // Walks up the ancestors to the first ControlWindow that has a control, and throws if there is
    // none.
    for (QWidget* parent = GetWindow()->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* editor = dynamic_cast<ControlWindow*>(parent); editor && editor->GetControl()) {
            // This row's window goes as the sender, so the editor can tell which row asked to be
            // deleted.
            editor->GetControl()->SendCommand(0, code, GetWindow());
            return;
        }
    }
    throw Exception(platform::errors::kControlNotFound, 41, L"rulescontrol");
}

std::wstring RuleControl::GetField() const { return SelectedText(field_); }
std::wstring RuleControl::GetTest() const { return SelectedText(test_); }
std::wstring RuleControl::GetComparison() const { return FromQt(comparison_->text()); }

void RuleControl::SetField(const std::wstring& text) { SelectExactly(field_, text); }
void RuleControl::SetTest(const std::wstring& text) { SelectExactly(test_, text); }
void RuleControl::SetComparison(const std::wstring& text) {
    comparison_->setText(ToQt(text));
    // A text longer than the field shows its beginning, not its tail.
    comparison_->setCursorPosition(0);
}

void RuleControl::EnableDelete(bool enable) { delete_->setEnabled(enable); }

void RuleControl::SetSource(std::shared_ptr<IRule> rule) {
    source_ = std::move(rule);
    // Records what the controls show now, so call this after the setters have filled the row.
    sourceField_ = GetField();
    sourceTest_ = GetTest();
    sourceComparison_ = GetComparison();
}

bool RuleControl::IsUnchanged() const {
    // A row with no source is new, so it counts as changed.
    if (!source_) return false;
    // A read-only row cannot be edited, so it always counts as unchanged.
    if (readOnly_) return true;
    return GetField() == sourceField_ && GetTest() == sourceTest_ && GetComparison() == sourceComparison_;
}

void RuleControl::ShowReadOnly(const std::wstring& description) {
    readOnly_ = true;
    field_->hide();
    test_->hide();
    comparison_->hide();
    description_->setText(ToQt(description));
    // The tooltip repeats the full description, since the label may be cut at the row's end.
    description_->setToolTip(ToQt(description + L"\nThis rule cannot be edited here; it is kept as it is stored."));
    description_->show();
}
