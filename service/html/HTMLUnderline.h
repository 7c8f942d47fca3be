#pragma once
#include "service/html/HTMLStyleSwitch.h"

// The underline switch: an opening tag turns it on, a closing one off.
class HTMLUnderline : public HTMLStyleSwitch {
public:
    explicit HTMLUnderline(bool closing) : m_Closing(closing) {}
    void Apply(Document* document) override;
    bool IsClosing() const { return m_Closing; }

private:
    bool m_Closing;
};
