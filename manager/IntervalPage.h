#pragma once
#include "manager/AccountWizardPage.h"

#include <cstdint>

// How often the account is checked, in minutes, from 1 to 1440.
class IntervalPage : public AccountWizardPage {
public:
    static constexpr int kTemplate = 109;
    static constexpr int kInterval = 1006;

    explicit IntervalPage(std::int32_t& interval);
};
