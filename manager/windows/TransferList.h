#pragma once
#include "manager/windows/IDataTransfer.h"

#include <memory>
#include <vector>

// The data transfers of one dialog or page, in the order bound.
using TransferList = std::vector<std::shared_ptr<IDataTransfer>>;

void ToControls(const TransferList& transfers, QWidget* window);
// Every setting or none: when a transfer throws, the settings written before it are put back and
// the exception goes on to the caller.
void FromControls(const TransferList& transfers, QWidget* window);
void KeepSettings(const TransferList& transfers);
void RestoreSettings(const TransferList& transfers);
