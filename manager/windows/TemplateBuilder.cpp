/*
 * Builds a dialog's controls with nested Qt box layouts instead of fixed coordinates. The root
 * builder gives the window a notification area above a content area and places controls into the
 * content. Row and Group return builders that share the window but add to a nested layout. Each
 * placed control carries its id, and label buddies are stored by id and resolved by LinkBuddies
 * once all controls exist.
 */
#include "manager/windows/TemplateBuilder.h"

#include "base/Exception.h"
#include "manager/windows/Commands.h"
#include "manager/windows/ControlClasses.h"
#include "manager/windows/Controls.h"
#include "manager/windows/MultiLineEdit.h"
#include "manager/windows/QtText.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

namespace {
// Name of the dynamic property that holds a label's buddy id until LinkBuddies resolves it.
constexpr const char* kBuddyProperty = "tavrelBuddy";
}

// container_ starts as the window and is replaced by the content widget once that exists.
TemplateBuilder::TemplateBuilder(QWidget* window) : window_(window), container_(window), layout_(nullptr) {
    auto* root = new QVBoxLayout(window);
    // Zero margins and spacing make a shown message add exactly its own height.
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* messages = new QWidget(window);
    messages->setObjectName(QStringLiteral("NotificationArea"));
    auto* messageLayout = new QVBoxLayout(messages);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(0);
    root->addWidget(messages);
    auto* content = new QWidget(window);
    content->setObjectName(QStringLiteral("Content"));
    layout_ = new QVBoxLayout(content);
    // Stretch factor 1 gives all extra height to the content, never to the message area.
    root->addWidget(content, 1);
    container_ = content;
}

TemplateBuilder::TemplateBuilder(QWidget* window, QWidget* container, QBoxLayout* layout)
    : window_(window), container_(container), layout_(layout) {}

void TemplateBuilder::Caption(const std::wstring& text) { window_->setWindowTitle(ToQt(text)); }

TemplateBuilder TemplateBuilder::Group(const std::wstring& text, int id) {
    auto* group = Place(new QGroupBox(ToQt(text), container_), id);
    // The group box is placed in this builder's layout, and the returned builder places its
    // controls inside the box.
    return TemplateBuilder(window_, group, new QVBoxLayout(group));
}

TemplateBuilder TemplateBuilder::Row() {
    // A row shares its parent's container widget, so radio buttons in a row join the container's
    // group.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(row);
    return TemplateBuilder(window_, container_, row);
}

template <class Control>
Control* TemplateBuilder::Place(Control* control, int id) {
    // The id is set before adding, so the control can be found by id as soon as it is in the
    // layout.
    SetControlId(control, id);
    layout_->addWidget(control);
    return control;
}

QLabel* TemplateBuilder::Label(const std::wstring& text, int buddyId, int id) {
    auto* label = Place(new QLabel(ToQt(text), container_), id);
    // Only the buddy's id is stored, since the buddy control may be placed after its label.
    if (buddyId != 0) label->setProperty(kBuddyProperty, buddyId);
    return label;
}

QLineEdit* TemplateBuilder::Edit(int id) {
    auto* edit = Place(new QLineEdit(container_), id);
    // Texts are kept whole, however long.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QLineEdit* TemplateBuilder::PasswordEdit(int id) {
    auto* edit = Edit(id);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPlainTextEdit* TemplateBuilder::MultiLineEdit(int id) { return Place(new ::MultiLineEdit(container_), id); }

QCheckBox* TemplateBuilder::CheckBox(int id, const std::wstring& text) {
    return Place(new QCheckBox(ToQt(text), container_), id);
}

QRadioButton* TemplateBuilder::RadioButton(int id, const std::wstring& text) {
    auto* button = Place(new QRadioButton(ToQt(text), container_), id);
    // One exclusive group per container, as the buttons of one group box are.
    auto* group = container_->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
    // The group is a direct child of the container, so nested group boxes each get their own
    // group.
    if (!group) group = new QButtonGroup(container_);
    group->addButton(button);
    return button;
}

QComboBox* TemplateBuilder::DropDownList(int id, bool sorted) {
    auto* list = Place(new QComboBox(container_), id);
    if (sorted) MarkListSorted(list);
    return list;
}

QListWidget* TemplateBuilder::ListBox(int id) {
    auto* list = Place(new QListWidget(container_), id);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows of one height: without this every added row lays all rows out again.
    list->setUniformItemSizes(true);
    return list;
}

QPushButton* TemplateBuilder::Button(int id, const std::wstring& text) {
    auto* button = Place(new QPushButton(ToQt(text), container_), id);
    // Enter means OK, never the first button that happens to take the focus.
    button->setAutoDefault(false);
    return button;
}

QProgressBar* TemplateBuilder::MarqueeProgress(int id) {
    auto* bar = Place(new QProgressBar(container_), id);
    bar->setTextVisible(false);
    // A range of 0 to 0 makes Qt show a busy indicator with no progress value.
    bar->setRange(0, 0);
    return bar;
}

QWidget* TemplateBuilder::Custom(const std::wstring& className, int id) {
    // The custom control is created with empty text and parented to the current container.
    return Place(ControlClasses::Create(className, L"", container_, TV_HERE), id);
}

void TemplateBuilder::Add(QWidget* widget) {
    // Reparenting moves the widget into this builder's container, whoever owned it before.
    widget->setParent(container_);
    layout_->addWidget(widget);
}

void TemplateBuilder::Stretch() { layout_->addStretch(1); }

void TemplateBuilder::StandardButtons(bool help) {
    auto row = Row();
    // The stretch before the buttons pushes them to the right end of the row.
    row.Stretch();
    auto* ok = row.Button(IDOK, L"OK");
    ok->setDefault(true);
    row.Button(IDCANCEL, L"Cancel");
    if (help) row.Button(IDHELP, L"&Help");
}

void TemplateBuilder::LinkBuddies(QWidget* window) {
    for (auto* label : window->findChildren<QLabel*>()) {
        // A label without the property reads as 0 and is skipped.
        const int buddy = label->property(kBuddyProperty).toInt();
        if (buddy != 0) label->setBuddy(FindControl(window, buddy));
    }
}
