#pragma once
#include "service/html/HTMLStyleSwitch.h"

// The bold switch: an opening tag turns it on, a closing one off.
class HTMLBold : public HTMLStyleSwitch {
public:
    explicit HTMLBold(bool closing) : m_Closing(closing) {}
    void Apply(Document* document) override;
    bool IsClosing() const { return m_Closing; }

private:
    bool m_Closing;
};
