#pragma once

class QWidget;

// Asks, over `owner`, whether a delete action may be added: it removes messages from the server
// for good. True when the user answers Yes.
bool ConfirmDeleteAction(QWidget* owner);
