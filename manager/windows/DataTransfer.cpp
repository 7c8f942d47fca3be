/*
 * Moves one setting between a variable and the numbered control in a window, in either direction,
 * for bool, 32-bit integer and wide-string settings. How the value crosses depends on the
 * control's kind: check boxes take and give bool, drop-down lists take and give an int32 entry
 * index, and any other control takes and gives text. A pairing with no meaning, such as a string
 * into a check box, throws "Unexpected" tagged with a line number.
 */
#include "manager/windows/DataTransfer.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "manager/windows/Controls.h"
#include "manager/windows/ParseInt32.h"
#include "base/SystemErrorText.h"

#include <QComboBox>

#include <optional>

namespace {

// The number tells which conversion was refused.
[[noreturn]] void Unexpected(std::uint32_t line) { throw Exception(L"Unexpected", line, L"datatransfer"); }

template <class Value>
std::wstring AsText(const Value& value);
template <>
std::wstring AsText(const bool& value) {
    return value ? L"1" : L"0";
}
template <>
std::wstring AsText(const std::int32_t& value) {
    return std::to_wstring(value);
}
template <>
std::wstring AsText(const std::wstring& value) {
    return value;
}

template <class Value>
std::optional<Value> FromText(const std::wstring& text);
template <>
std::optional<bool> FromText(const std::wstring& text) {
    // Only exactly "0" or "1" reads as a bool; anything else, such as "yes", leaves the setting
    // unchanged.
    if (text == L"0") return false;
    if (text == L"1") return true;
    return std::nullopt;
}
template <>
std::optional<std::int32_t> FromText(const std::wstring& text) {
    // Text that ParseInt32 rejects leaves the setting unchanged.
    return ParseInt32(text);
}
template <>
std::optional<std::wstring> FromText(const std::wstring& text) {
    return text;
}

}  // namespace

QWidget* TransferControl(QWidget* window, int id) {
    QWidget* control = FindControl(window, id);
    if (!control) throw Exception(platform::errors::kControlNotFound, 276, L"datatransfer");
    return control;
}

namespace {

// What a value means to a check box or a list: "Unexpected" for the types that give it none.
template <class Value>
struct Conversions {
    // The primary template serves std::wstring, which neither a check box nor a list accepts.
    static bool ToCheck(const Value&) { Unexpected(180); }
    static int ToIndex(const Value&) { Unexpected(190); }
    static Value FromIndex(int) { Unexpected(200); }
    static Value FromCheck(bool) { Unexpected(209); }
};

template <>
struct Conversions<bool> {
    static bool ToCheck(const bool& value) { return value; }
    static int ToIndex(const bool&) { Unexpected(190); }
    static bool FromIndex(int) { Unexpected(200); }
    static bool FromCheck(bool checked) { return checked; }
};

template <>
struct Conversions<std::int32_t> {
    static bool ToCheck(const std::int32_t&) { Unexpected(180); }
    // The value is the entry index: 2 selects the third entry.
    static int ToIndex(const std::int32_t& value) { return value; }
    static std::int32_t FromIndex(int index) { return index; }
    static std::int32_t FromCheck(bool) { Unexpected(209); }
};

}  // namespace

template <class Value>
void DataTransfer<Value>::ToControl(QWidget* window) {
    QWidget* control = TransferControl(window, control_);
    switch (KindOfControl(control)) {
    case ControlKind::Button:
        // False sends nothing: the button keeps the state the new window gave it.
        if (Conversions<Value>::ToCheck(*setting_)) SetChecked(control, true);
        break;
    // An index of -1 clears the list's selection.
    case ControlKind::ComboBox: static_cast<QComboBox*>(control)->setCurrentIndex(Conversions<Value>::ToIndex(*setting_)); break;
    case ControlKind::Text: SetControlText(control, AsText(*setting_)); break;
    }
}

template <class Value>
void DataTransfer<Value>::FromControl(QWidget* window) {
    QWidget* control = TransferControl(window, control_);
    switch (KindOfControl(control)) {
    case ControlKind::Button: *setting_ = Conversions<Value>::FromCheck(IsChecked(control)); break;
    case ControlKind::ComboBox: {
        const int index = static_cast<QComboBox*>(control)->currentIndex();
        // A list with nothing chosen cannot fill the setting, so this is an error rather than -1.
        if (index < 0) throw Exception(platform::errors::kListHasNoSelection, 153, L"datatransfer");
        *setting_ = Conversions<Value>::FromIndex(index);
        break;
    }
    case ControlKind::Text:
        // The text is trimmed first; a value that does not convert is ignored, not an error.
        if (auto value = FromText<Value>(Trim(GetControlText(control)))) *setting_ = std::move(*value);
        break;
    }
}

// The member templates are defined in this file, so each supported type is instantiated
// explicitly.
template class DataTransfer<bool>;
template class DataTransfer<std::int32_t>;
template class DataTransfer<std::wstring>;
