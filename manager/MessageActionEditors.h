#pragma once

// Makes IAction::Edit of the sound, save, run-program, forward and move actions open their
// dialogs, and that of a new delete action ask for confirmation. Called once at start.
void RegisterMessageActionEditors();
