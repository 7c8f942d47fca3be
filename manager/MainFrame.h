#pragma once
#include "manager/windows/CWnd.h"

// The manager's one top-level window. For now it carries the program's title and icon; closing it
// ends the program with exit code 0.
class MainFrame : public CWnd {
public:
    MainFrame();

    void OnCreate() override;
    void OnDestroy() override;

protected:
    QWidget* MakeWindow(const CreateParams& params, QWidget* parent) override;
};
