#pragma once
#include <functional>
#include <string>

class QComboBox;
class QWidget;

// Controls of a dialog or wizard page carry their numeric identifier as their object name. An
// identifier is unique only within its own dialog or page (the account wizard's pages reuse
// them), so every look-up searches one window and its descendants, never the whole wizard.

// The control `id` inside `window`, or null.
QWidget* FindControl(const QWidget* window, int id);
// The identifier that a control carries, or 0.
int ControlId(const QWidget* control);
void SetControlId(QWidget* control, int id);

// The wizard that shows a page, or null.
class QWizard;
QWizard* WizardOf(const QWidget* page);

// The three kinds of control that data transfers tell apart: check boxes and radio buttons
// ("Button"), drop-down lists ("ComboBox"), and everything else, which is read as text.
enum class ControlKind { Button, ComboBox, Text };
ControlKind KindOfControl(const QWidget* control);

// The whole text of a control: an edit's contents, a list's selected entry (empty with none), a
// button's or label's caption. Multi-line edits give their lines joined by CR LF.
std::wstring GetControlText(const QWidget* control);
void SetControlText(QWidget* control, const std::wstring& text);

// Check boxes and radio buttons.
bool IsChecked(const QWidget* control);
void SetChecked(QWidget* control, bool checked);

// Drop-down lists start without a selection, as a new list does, and adding entries keeps that.
// A list marked sorted inserts in case-insensitive order.
void AddListEntry(QComboBox* list, const std::wstring& text);
void MarkListSorted(QComboBox* list);
// The first entry equal to `text` ignoring case, or -1.
int FindListEntry(const QComboBox* list, const std::wstring& text);

// The selected row of a list box, -1 when none is (Qt's "current" row is not a selection).
int SelectedListRow(const QWidget* list);

// Connects the commands of every numbered button, drop-down list and list box inside `window` to
// `dispatch(id, notification code)`: a click (BN_CLICKED), a choice in a drop-down list
// (CBN_SELCHANGE), a change of a list's selection (LBN_SELCHANGE) or a double click on one of its
// entries (LBN_DBLCLK). Each call runs inside Guarded.
void ConnectControlCommands(QWidget* window, std::function<void(int id, int code)> dispatch);
