/*
 * The settings dialog of one printer. The platform supplies the options the printer supports,
 * their defaults and the copies range. OnInitDialog fills one drop-down per option and the copies
 * field from the stored settings. OnOK rebuilds the settings from only the choices that differ
 * from the defaults. EditPrinterProperties fetches the choices, runs the dialog on a copy and
 * replaces the caller's settings only after OK.
 */
#include "manager/PrinterSettingsDialog.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NumberRangeValidator.h"
#include "manager/windows/ParseInt32.h"
#include "manager/windows/QtText.h"
#include "manager/windows/TemplateBuilder.h"

#include <QComboBox>
#include <QLineEdit>

#include <array>
#include <initializer_list>
#include <utility>

namespace {

// Option i of the choices fills list kLists[i], so this order must match the order of the
// platform's options.
constexpr std::array<int, 5> kLists = {PrinterSettingsDialog::kMedia, PrinterSettingsDialog::kSides,
                                       PrinterSettingsDialog::kColorMode, PrinterSettingsDialog::kOrientation,
                                       PrinterSettingsDialog::kMediaSource};

void RegisterPrinterSettingsDialogTemplate() {
    if (DialogTemplates::IsRegistered(PrinterSettingsDialog::kTemplate)) return;
    DialogTemplates::Register(PrinterSettingsDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Printer Settings");
        // Adds a label and a drop-down for each row, then returns the group so more rows can
        // follow.
        const auto lists = [](TemplateBuilder group, std::initializer_list<std::pair<const wchar_t*, int>> rows) {
            for (const auto& [label, id] : rows) {
                group.Label(label, id);
                group.DropDownList(id);
            }
            return group;
        };
        lists(b.Group(L"Paper"), {{L"Paper &size:", PrinterSettingsDialog::kMedia},
                                  {L"Paper s&ource:", PrinterSettingsDialog::kMediaSource},
                                  {L"&Orientation:", PrinterSettingsDialog::kOrientation}});
        auto printing = lists(b.Group(L"Printing"), {{L"&Two-sided:", PrinterSettingsDialog::kSides},
                                                     {L"Co&lour:", PrinterSettingsDialog::kColorMode}});
        printing.Label(L"&Copies:", PrinterSettingsDialog::kCopies);
        printing.Edit(PrinterSettingsDialog::kCopies);
        printing.Label(L"Print Body prints this many of each of its copies: the two numbers multiply.")->setWordWrap(true);
        b.StandardButtons(false);
    });
}

}  // namespace

PrinterSettingsDialog::PrinterSettingsDialog(QWidget* owner, const std::wstring& printer,
                                             platform::print::PrinterSettingsChoices choices, PrinterDevMode& settings)
    : Dialog(kTemplate, owner), choices_(std::move(choices)), settings_(settings) {
    RegisterPrinterSettingsDialogTemplate();
    SetTitle(L"Printer Settings - " + printer);
    // The validator is added only when the range allows more than one value; when min equals max
    // the field is disabled, so no check is added.
    if (choices_.copiesMax > choices_.copiesMin) {
        AddValidator(std::make_shared<NumberRangeValidator>(
            kCopies, this,
            L"Copies must be a number from " + std::to_wstring(choices_.copiesMin) + L" to " +
                std::to_wstring(choices_.copiesMax),
            choices_.copiesMin, choices_.copiesMax));
    }
}

// at() throws std::out_of_range for a position of 5 or more.
int PrinterSettingsDialog::ListOf(std::size_t position) { return kLists.at(position); }

bool PrinterSettingsDialog::OnInitDialog() {
    const bool result = Dialog::OnInitDialog();
    // Options past the fifth are ignored, and lists without an option stay empty.
    for (std::size_t i = 0; i < choices_.options.size() && i < kLists.size(); ++i) {
        const auto& option = choices_.options[i];
        auto* list = qobject_cast<QComboBox*>(GetDlgItem(kLists[i]));
        // Without a default of its own the printer decides (orientation: the document's own).
        if (option.defaultValue.empty() && !option.supported.empty()) {
            // The entry's data is an empty string, which stands for "no value of our own".
            list->addItem(QStringLiteral("Printer default"), QString());
        }
        for (const auto& choice : option.supported) {
            list->addItem(ToQt(ToWide(choice.label, CP_UTF8)), ToQt(ToWide(choice.value, CP_UTF8)));
        }
        // The selection is cleared first, so it stays cleared when neither lookup finds a match.
        list->setCurrentIndex(-1);
        // The stored value when the printer has it, else the printer's default.
        const std::string stored = settings_.GetCupsOption(option.name);
        // A stored value the printer does not offer falls back to the printer default's entry.
        int selected = stored.empty() ? -1 : list->findData(ToQt(ToWide(stored, CP_UTF8)));
        if (selected < 0) selected = list->findData(ToQt(ToWide(option.defaultValue, CP_UTF8)));
        list->setCurrentIndex(selected);
        // A list with one entry or none offers no choice, so it is disabled.
        list->setEnabled(list->count() > 1);
    }
    auto* copies = qobject_cast<QLineEdit*>(GetDlgItem(kCopies));
    int count = choices_.copiesDefault;
    // The stored count is used only when it parses and lies within the printer's range; otherwise
    // the default is shown.
    if (const auto stored = ParseInt32(ToWide(settings_.GetCupsOption("copies"), CP_UTF8));
        stored && *stored >= choices_.copiesMin && *stored <= choices_.copiesMax) {
        count = *stored;
    }
    copies->setText(QString::number(count));
    copies->setEnabled(choices_.copiesMax > choices_.copiesMin);
    return result;
}

void PrinterSettingsDialog::OnOK() {
    if (!ValidateAll()) return;
    std::vector<PrinterDevMode::Option> options;
    for (std::size_t i = 0; i < choices_.options.size() && i < kLists.size(); ++i) {
        const auto* list = qobject_cast<QComboBox*>(GetDlgItem(kLists[i]));
        // A list with nothing selected adds nothing.
        if (list->currentIndex() < 0) continue;
        const std::string value = ToNarrow(FromQt(list->currentData().toString()), CP_UTF8);
        // A value equal to the printer's default is not stored, so the printer's own default keeps
        // deciding it.
        if (value != choices_.options[i].defaultValue) options.emplace_back(choices_.options[i].name, value);
    }
    const auto copies = ParseInt32(Trim(GetControlText(GetDlgItem(kCopies))));
    // Copies that do not parse, or that equal the default, are not stored.
    if (copies && *copies != choices_.copiesDefault) options.emplace_back("copies", std::to_string(*copies));
    // The whole settings are replaced, so an option not in this list is dropped.
    settings_ = PrinterDevMode::FromCupsOptions(options);
    EndDialog(IDOK);
}

bool EditPrinterProperties(PrinterDevMode& settings, QWidget* parent, const std::wstring& printer) {
    auto choices = platform::print::GetPrinterSettingsChoices(ToNarrow(printer, CP_UTF8));
    if (!choices) throw Exception(ToWide(choices.GetError().text, CP_UTF8), 32, L"printproperties");
    // The dialog edits a copy, so Cancel leaves `settings` as it was.
    PrinterDevMode edited = settings;
    PrinterSettingsDialog dialog(parent, printer, std::move(*choices), edited);
    if (dialog.DoModal() != IDOK) return false;
    settings = std::move(edited);
    return true;
}
