#pragma once
#include <memory>
#include <string>

class QMenu;

// A popup menu built for one use: items carry command ids, and Track shows it and hands back the
// id chosen.
class ContextMenu {
public:
    ContextMenu();
    ContextMenu(const ContextMenu&) = delete;
    ContextMenu& operator=(const ContextMenu&) = delete;
    ~ContextMenu();

    void AddItem(int id, const std::wstring& text);
    void AddSeparator();
    // Puts a check mark on the item, or takes it off; an unknown id does nothing.
    void CheckItem(int id, bool checked);
    // Shows the menu at a screen position until the user chooses or dismisses it; the chosen
    // item's id, or 0.
    int Track(int x, int y);

private:
    std::unique_ptr<QMenu> menu_;
};
