/*
 * Applies the font change whenever the switch is laid out or measured, and takes no room.
 */
#include "service/html/HTMLStyleSwitch.h"

platform::graphics::Rect HTMLStyleSwitch::Layout(Document* document, const platform::graphics::Rect* area, int, int) {
    Apply(document);
    m_Rect = *area;
    return m_Rect;
}

int HTMLStyleSwitch::GetMinWidth(Document* document) {
    Apply(document);
    return 0;
}
