#pragma once
#include "manager/windows/Dialog.h"

struct ForwardMessageSettings;

// Edits a forward action: the template texts of the new message's recipients, sender, subject and
// body. The body keeps its line breaks.
class ForwardMessageDialog : public Dialog {
public:
    static constexpr int kTemplate = 153;
    static constexpr int kTo = 1048;
    static constexpr int kSubject = 1049;
    static constexpr int kBody = 1050;
    static constexpr int kFrom = 1051;

    ForwardMessageDialog(QWidget* owner, ForwardMessageSettings& settings);

    void OnHelp() override;
};
