#pragma once

// Makes IAction::Edit of the two print actions open their dialogs. Called when the manager starts.
void RegisterPrintActionEditors();
