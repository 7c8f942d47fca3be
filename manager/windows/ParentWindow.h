#pragma once

class EditParent;
class QWidget;

// The window over which an editor opens for an EditParent of the framework (a CWnd or a wizard
// page); null for none.
QWidget* ParentWindow(EditParent* parent);
