#pragma once
#include <QIcon>
#include <QPixmap>

// The manager's pictures by resource number: 32 x 32 icons of the main window, the tool bar
// (normal and disabled) and the kinds of accounts and actions, and the about box's picture (124).
// A number with no picture gives a null icon, which draws nothing.
QIcon LoadIcon(int id);
QPixmap LoadBitmap(int id);
