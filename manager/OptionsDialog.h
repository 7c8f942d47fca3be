#pragma once
#include "manager/windows/Dialog.h"

class Config;

// The SMTP settings of the configuration, used to forward messages: server, secure connection,
// and the user name and password, which can be edited only while "Authenticate user" is ticked.
// OK writes every field into the configuration (the user name and password also while they are
// off); Cancel changes nothing.
class OptionsDialog : public Dialog {
public:
    static constexpr int kTemplate = 154;
    static constexpr int kServer = 1055;
    static constexpr int kAuthenticate = 1056;
    static constexpr int kUserName = 1057;
    static constexpr int kPassword = 1058;
    static constexpr int kSecure = 1059;

    OptionsDialog(QWidget* owner, Config& config);

    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnHelp() override;

private:
    void UpdateAuthenticationFields();
};

// Runs the options dialog over `owner` and, after OK, saves the configuration, which tells the
// service to load it again. A failing save is shown; the file then stays as it was. True after OK.
bool EditOptions(QWidget* owner, Config& config);
