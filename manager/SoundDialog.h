#pragma once
#include "manager/windows/Dialog.h"

struct SoundSettings;

// Edits a sound action: the file to play, which must exist. Browse picks a sound file; Play plays
// the one named while the dialog stays open, and a file or device that fails is shown.
class SoundDialog : public Dialog {
public:
    static constexpr int kTemplate = 118;
    static constexpr int kPlay = 1003;
    static constexpr int kBrowse = 1004;
    static constexpr int kPath = 1006;

    SoundDialog(QWidget* owner, SoundSettings& settings);

    void OnCommand(int id, int code) override;
    void OnHelp() override;
};
