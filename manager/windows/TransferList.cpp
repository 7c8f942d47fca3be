/*
 * Applies an operation to every transfer of a list, in list order.
 */
#include "manager/windows/TransferList.h"

void ToControls(const TransferList& transfers, QWidget* window) {
    for (const auto& transfer : transfers) transfer->ToControl(window);
}

void FromControls(const TransferList& transfers, QWidget* window) {
    // Every setting is kept before any is written. If the third of five transfers throws, all five
    // are put back before the exception goes on, so the settings change together or not at all.
    KeepSettings(transfers);
    try {
        for (const auto& transfer : transfers) transfer->FromControl(window);
    } catch (...) {
        RestoreSettings(transfers);
        throw;
    }
}

void KeepSettings(const TransferList& transfers) {
    for (const auto& transfer : transfers) transfer->KeepSetting();
}

void RestoreSettings(const TransferList& transfers) {
    for (const auto& transfer : transfers) transfer->RestoreSetting();
}
