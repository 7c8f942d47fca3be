#pragma once
#include "base/Exception.h"
#include "manager/windows/IDataTransfer.h"

#include <string>
#include <utility>

// A transfer that throws `error` when written back, while `fail` is set: it stands for a setting
// that cannot be written after the others of the pass have been.
class FailingTransfer : public IDataTransfer {
public:
    explicit FailingTransfer(Exception error) : error_(std::move(error)) {}
    bool fail = true;
    void ToControl(QWidget*) override {}
    void FromControl(QWidget*) override {
        if (fail) throw error_;
    }
    void KeepSetting() override {}
    void RestoreSetting() override {}

private:
    Exception error_;
};
