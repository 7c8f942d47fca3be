#pragma once
#include "service/html/HTMLStyleSwitch.h"

// The italic switch: an opening tag turns it on, a closing one off.
class HTMLItalic : public HTMLStyleSwitch {
public:
    explicit HTMLItalic(bool closing) : m_Closing(closing) {}
    void Apply(Document* document) override;
    bool IsClosing() const { return m_Closing; }

private:
    bool m_Closing;
};
