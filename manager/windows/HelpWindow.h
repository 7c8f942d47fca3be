#pragma once
#include <QTextBrowser>

#include <string>

// The manager's help window: one HTML page per topic, shown in a browser of its own. Links between
// pages stay in the window; links to the web go to the desktop's browser. Escape and Ctrl+W close it.
class HelpWindow : public QTextBrowser {
public:
    HelpWindow();

    // Shows `page` for `topic` and raises the window; a page that does not exist is named in the
    // window instead.
    void ShowPage(int topic, const std::wstring& page);
    // The file shown, empty when the page was missing.
    const std::wstring& ShownPage() const { return shown_; }

private:
    std::wstring shown_;
};
