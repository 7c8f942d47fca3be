/*
 * Builds and runs the sound action's dialog. The layout is registered once under kTemplate, the
 * path edit is tied to the settings' path by a data transfer, and a validator requires the named
 * file to exist. OnCommand handles clicks on Play and Browse, and Browse builds its file filter
 * from the extensions the sound library can read.
 */
#include "manager/SoundDialog.h"

#include "common/actions/ActionSound.h"
#include "manager/HelpTopics.h"
#include "manager/OpenHelp.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DesktopServices.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/FileExistsValidator.h"
#include "manager/windows/TemplateBuilder.h"
#include "platform/sound/SoundFile.h"

#include <QLineEdit>

namespace {

// Paths and template texts are long: room for a good part of one.
constexpr int kSoundPathWidth = 360;

void RegisterSoundDialogTemplate() {
    // Registration is per template id, so only the first dialog built registers the layout and
    // later ones reuse it.
    if (DialogTemplates::IsRegistered(SoundDialog::kTemplate)) return;
    DialogTemplates::Register(SoundDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Play Sound Action");
        auto group = b.Group(L"Audio File");
        auto row = group.Row();
        row.Label(L"Path:", SoundDialog::kPath);
        row.Edit(SoundDialog::kPath)->setMinimumWidth(kSoundPathWidth);
        row.Button(SoundDialog::kBrowse, L"&Browse");
        row.Button(SoundDialog::kPlay, L"&Play");
        b.StandardButtons();
    });
}

}  // namespace

SoundDialog::SoundDialog(QWidget* owner, SoundSettings& settings) : Dialog(kTemplate, owner) {
    RegisterSoundDialogTemplate();
    AddDataTransfer(MakeDataTransfer(&settings.path, kPath));
    AddValidator(std::make_shared<FileExistsValidator>(kPath, this, L"Use the browse button to select a sound file."));
}

void SoundDialog::OnCommand(int id, int code) {
    // Only button clicks matter; any other notification from the controls is ignored.
    if (code != BN_CLICKED) return;
    if (id == kPlay) {
        // Returns while the sound plays; a failure reaches the box and the dialog stays open.
        Desktop().PlaySound(GetControlText(GetDlgItem(kPath)));
    } else if (id == kBrowse) {
        DesktopServices::FileDialog files;
        files.filterName = L"Sounds";
        // Each extension is widened byte by byte into a pattern ending in a semicolon, so
        // extensions a and b give "*.a;*.b;", trailing separator included.
        for (const std::string& extension : platform::sound::SoundFile::ReadableExtensions())
            files.filterPattern += L"*." + std::wstring(extension.begin(), extension.end()) + L";";
        // When no file is chosen, the edit keeps the text it had.
        if (const auto chosen = Desktop().GetOpenFileName(GetHwnd(), files)) SetControlText(GetDlgItem(kPath), *chosen);
    }
}

// Help opens the play-sound topic with the dialog as owner.
void SoundDialog::OnHelp() { OpenHelp(GetHwnd(), help::kPlaySound); }
