#pragma once
#include "manager/windows/Dialog.h"

#include <memory>
#include <string>

class IObject;

// The modal list of the kinds that can be made (one of the lists of KindList): each row shows the
// kind's icon, name and description. After OK the selection is the chosen row, or -1 when none
// was chosen; after Cancel it is -1. A double click on a row, or Enter, is OK.
class ObjectSelector : public Dialog {
public:
    static constexpr int kTemplate = 117;
    static constexpr int kList = 1011;

    ObjectSelector(QWidget* owner, int kindList);

    int GetSelection() const { return selection_; }

    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    int selection_ = -1;
    int kindList_;
};

// Lets the user choose a kind of list `kindList` (over `owner`, with `title` as the caption when
// it is not empty) and makes a new object of that kind; null when the user chose nothing.
std::shared_ptr<IObject> SelectNewObject(QWidget* owner, int kindList, const std::wstring& title = {});
