#pragma once
#include <QIcon>
#include <QImage>
#include <QPixmap>

// The manager's pictures by resource number: 32 x 32 icons of the main window, the tool bar
// (normal and disabled) and the kinds of accounts and actions, and the about box's picture (124).
// A number with no picture gives a null icon, which draws nothing.
QIcon LoadIcon(int id);
// The same picture drawn at `size` x `size` pixels (the desktop's icon files); null for no picture.
QImage RenderIcon(int id, int size);
QPixmap LoadBitmap(int id);
