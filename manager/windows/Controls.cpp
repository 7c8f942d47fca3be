/*
 * Reads and writes the controls of dialogs and wizard pages, addressing each by the number kept in
 * its object name. FindControl and ControlId convert between numbers and widgets. The text, check
 * and list helpers choose their behaviour by casting to each widget class in turn, and
 * ConnectControlCommands turns widget signals into numbered commands. Two dynamic properties carry
 * state between calls: whether a multi-line edit's text came with CR LF, and whether a drop-down
 * list keeps sorted order.
 */
#include "manager/windows/Controls.h"

#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/QtText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWizard>

#include <memory>

namespace {
// Marks a multi-line edit whose text was given with CR LF line ends, as the model keeps them.
constexpr const char* kCrLfProperty = "tavrelCrLf";
// Set by MarkListSorted and read by AddListEntry.
constexpr const char* kSortedProperty = "tavrelSorted";
}  // namespace

QWidget* FindControl(const QWidget* window, int id) {
    // Id 0 means none and finds nothing.
    if (!window || id == 0) return nullptr;
    return window->findChild<QWidget*>(QString::number(id), Qt::FindChildrenRecursively);
}

int ControlId(const QWidget* control) {
    if (!control) return 0;
    bool ok = false;
    // A name that is not a number, such as "okButton", gives 0.
    const int id = control->objectName().toInt(&ok);
    return ok ? id : 0;
}

void SetControlId(QWidget* control, int id) {
    if (id != 0) control->setObjectName(QString::number(id));
}

QWizard* WizardOf(const QWidget* page) {
    // Starts at the parent, so the page itself is never returned.
    for (QWidget* w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* wizard = qobject_cast<QWizard*>(w)) return wizard;
    return nullptr;
}

ControlKind KindOfControl(const QWidget* control) {
    if (qobject_cast<const QAbstractButton*>(control)) return ControlKind::Button;
    if (qobject_cast<const QComboBox*>(control)) return ControlKind::ComboBox;
    return ControlKind::Text;
}

std::wstring GetControlText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return FromQt(edit->text());
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(control)) {
        QString text = edit->toPlainText();
        // Restores the line ends the text was set with: "a\r\nb" stored as "a\nb" comes back as
        // "a\r\nb".
        if (edit->property(kCrLfProperty).toBool()) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return FromQt(text);
    }
    if (auto* edit = qobject_cast<const QTextEdit*>(control)) return FromQt(edit->toPlainText());
    if (auto* list = qobject_cast<const QComboBox*>(control)) {
        // A fixed list with no entry chosen gives empty text; an editable one gives whatever is
        // typed.
        return list->currentIndex() < 0 && !list->isEditable() ? std::wstring() : FromQt(list->currentText());
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return FromQt(button->text());
    if (auto* label = qobject_cast<const QLabel*>(control)) return FromQt(label->text());
    if (!control) return {};
    return FromQt(control->windowTitle());
}

void SetControlText(QWidget* control, const std::wstring& text) {
    const QString value = ToQt(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        // Text without CR LF clears the mark, so its lines come back joined by LF alone.
        const bool crlf = value.contains(QStringLiteral("\r\n"));
        edit->setProperty(kCrLfProperty, crlf);
        edit->setPlainText(crlf ? QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : value);
    } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
        edit->setPlainText(value);
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        // A fixed list's text is its selection, so setting text changes nothing there.
        if (list->isEditable()) list->setEditText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(value);
    } else if (control) {
        control->setWindowTitle(value);
    }
}

bool IsChecked(const QWidget* control) {
    auto* button = qobject_cast<const QAbstractButton*>(control);
    return button && button->isChecked();
}

void SetChecked(QWidget* control, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setChecked(checked);
}

void AddListEntry(QComboBox* list, const std::wstring& text) {
    const int selected = list->currentIndex();
    const QString entry = ToQt(text);
    int at = list->count();
    if (list->property(kSortedProperty).toBool()) {
        // Finds the first entry ordered after the new one, ignoring case, and places the new entry
        // after any equal ones: inserting "beta" into alpha, Beta, delta gives index 2.
        at = 0;
        while (at < list->count() && QString::compare(list->itemText(at), entry, Qt::CaseInsensitive) <= 0) ++at;
    }
    list->insertItem(at, entry);
    // Qt selects the first entry added to an empty list; a new entry must not choose for the user.
    if (selected < 0) list->setCurrentIndex(-1);
}

int FindListEntry(const QComboBox* list, const std::wstring& text) {
    // Qt::MatchFixedString compares whole strings without regard to case.
    return list->findText(ToQt(text), Qt::MatchFixedString);
}

void MarkListSorted(QComboBox* list) { list->setProperty(kSortedProperty, true); }

int SelectedListRow(const QWidget* list) {
    auto* view = qobject_cast<const QAbstractItemView*>(list);
    if (!view || !view->selectionModel()) return -1;
    // selectedRows lists only rows whose every column is selected.
    const auto rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void ConnectControlCommands(QWidget* window, std::function<void(int id, int code)> dispatch) {
    // One shared copy of dispatch serves every connection made below.
    auto shared = std::make_shared<std::function<void(int, int)>>(std::move(dispatch));
    const auto post = [shared](int id, int code) { Guarded([&] { (*shared)(id, code); }); };
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const int id = ControlId(control);
        if (id == 0) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // Each connection has window as its context, so it ends when window is destroyed;
            // widgets added after this call are not connected.
            QObject::connect(button, &QAbstractButton::clicked, window, [post, id] { post(id, BN_CLICKED); });
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            // activated fires only on a user's choice, not on setCurrentIndex.
            QObject::connect(list, &QComboBox::activated, window, [post, id] { post(id, CBN_SELCHANGE); });
        } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
            // Only the double click: `activated` follows it and would run the command twice.
            QObject::connect(view, &QAbstractItemView::doubleClicked, window, [post, id] { post(id, LBN_DBLCLK); });
            // selectionChanged fires on changes made by code as well as by the user.
            if (auto* selection = view->selectionModel()) {
                QObject::connect(selection, &QItemSelectionModel::selectionChanged, window,
                                 [post, id] { post(id, LBN_SELCHANGE); });
            }
        }
    }
}
