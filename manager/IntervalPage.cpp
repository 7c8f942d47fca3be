/*
 * Builds the account wizard's page for the checking interval: a dialog template with one labelled
 * edit box, registered under the page's template number, whose value is moved to and from the
 * caller's interval and checked against the range 1 to 1440.
 */
#include "manager/IntervalPage.h"

#include "manager/HelpTopics.h"
#include "manager/windows/Commands.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NumberRangeValidator.h"
#include "manager/windows/TemplateBuilder.h"

namespace {

void RegisterIntervalPageTemplate() {
    // Each construction of a page calls this function, so the template is registered only the
    // first time and later pages reuse it.
    if (DialogTemplates::IsRegistered(IntervalPage::kTemplate)) return;
    DialogTemplates::Register(IntervalPage::kTemplate, [](TemplateBuilder& b) {
        auto group = b.Group(L"Interval");
        group.Label(L"&Checking interval (in minutes)", IntervalPage::kInterval);
        group.Edit(IntervalPage::kInterval);
        b.Stretch();
    });
}

}  // namespace

IntervalPage::IntervalPage(std::int32_t& interval)
    : AccountWizardPage(kTemplate, L"", PSWIZB_BACK | PSWIZB_NEXT, help::kIntervalPage) {
    RegisterIntervalPageTemplate();
    AddDataTransfer(MakeDataTransfer(&interval, kInterval));
    // The range and the message agree with the class comment: 1 and 1440 are the ends of the range
    // (1440 minutes is one day).
    AddValidator(std::make_shared<NumberRangeValidator>(kInterval, this, L"Interval must be between 1 and 1440 minutes.",
                                                        1, 1440));
}
