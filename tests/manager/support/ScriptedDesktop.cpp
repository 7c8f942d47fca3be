/*
 * Implements the scripted desktop: each service call appends a Call tagged with its kind, and
 * answers are taken front first from the queues the test filled. An empty box queue answers IDYES
 * for Yes/No boxes and IDOK otherwise; an empty file queue answers nothing, which counts as a
 * cancel. Boxes picks the box records out of the full log.
 */
#include "support/ScriptedDesktop.h"

#include "manager/windows/Commands.h"

int ScriptedDesktop::MessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                                Buttons buttons, Icon icon) {
    Call call{"box", owner, text, caption, buttons, icon, 0};
    calls.push_back(call);
    // duringBox sees its call already logged and runs before an answer is taken, so it can still
    // queue one.
    if (duringBox) duringBox(call);
    if (!boxAnswers.empty()) {
        const int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    return buttons == Buttons::YesNo ? IDYES : IDOK;
}

std::optional<std::wstring> ScriptedDesktop::NextFileAnswer() {
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<std::wstring> ScriptedDesktop::GetOpenFileName(QWidget* owner, const FileDialog& dialog) {
    // An open dialog's record keeps its filter pattern as text; a save dialog's record keeps its
    // initial name.
    calls.push_back({"open", owner, dialog.filterPattern, dialog.title, Buttons::Ok, Icon::None, 0});
    fileDialogs.push_back(dialog);
    return NextFileAnswer();
}

std::optional<std::wstring> ScriptedDesktop::GetSaveFileName(QWidget* owner, const FileDialog& dialog) {
    calls.push_back({"save", owner, dialog.initialName, dialog.title, Buttons::Ok, Icon::None, 0});
    fileDialogs.push_back(dialog);
    return NextFileAnswer();
}

void ScriptedDesktop::ShowHelp(QWidget* owner, int topic, const std::wstring& page) {
    calls.push_back({"help", owner, page, L"", Buttons::Ok, Icon::None, topic});
}

void ScriptedDesktop::PlaySound(const std::wstring& file) {
    calls.push_back({"sound", nullptr, file, L"", Buttons::Ok, Icon::None, 0});
    DesktopServices::PlaySound(file);
}

platform::Result<void> ScriptedDesktop::Open(const std::wstring& folderOrUrl) {
    calls.push_back({"open-url", nullptr, folderOrUrl, L"", Buttons::Ok, Icon::None, 0});
    // openFailure is not cleared here, so every later Open fails the same way.
    if (openFailure) return *openFailure;
    return {};
}

std::vector<ScriptedDesktop::Call> ScriptedDesktop::Boxes() const {
    std::vector<Call> boxes;
    for (const auto& call : calls)
        if (call.kind == "box") boxes.push_back(call);
    return boxes;
}
