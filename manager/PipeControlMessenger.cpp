/*
 * Reads the service's log on a thread of its own and shows it in a list window. Start records the
 * window's handle and resumes the thread. Run opens the pipe, reads lines until the read fails or
 * Stop is called, and tries again after about a second. Each line and each change of connection
 * reaches the window only as a posted call, so the list and the `connected` callback always run on
 * the window thread. Stop can come from any thread: it sets the flag, wakes the wait and stops the
 * pipe, so a blocked read returns.
 */
#include "manager/PipeControlMessenger.h"

#include "base/Exception.h"
#include "manager/windows/CWinApp.h"
#include "manager/windows/ListCtrl.h"

PipeControlMessenger::PipeControlMessenger() = default;

PipeControlMessenger::~PipeControlMessenger() {
    // Stop before Join, because a thread blocked in a read or a wait would otherwise keep Join
    // from returning.
    Stop();
    Join();
}

void PipeControlMessenger::Start(ListCtrl& owner, std::function<void(bool)> connected) {
    // The handle is taken here, so the window must already exist; Resume comes after, so Run never
    // sees owner_ or connected_ unset.
    owner_ = WindowPost(owner.GetHwnd());
    connected_ = std::move(connected);
    Resume();
}

void PipeControlMessenger::Stop() {
    stop_ = true;
    stopEvent_.Set();
    pipe_.Stop();
}

std::uint32_t PipeControlMessenger::Run() {
    AddLine(L"Connecting to Tavrel service");
    while (!stop_) {
        try {
            if (pipe_.Open()) {
                AddLine(L"Connected to Tavrel service");
                Report(true);
                ReadLoop();
                Report(false);
            } else {
                // A failed open extends the last line instead of adding a new line for each
                // attempt.
                PostToOwner([](ListCtrl& list) { list.AppendToLastLine(); });
            }
            // Both a finished session and a failed open wait here, so a service that refuses at
            // once is tried about once a second, not in a tight loop.
            WaitBeforeRetry();
            pipe_.Close();
            // The service readies its end of the pipe for the next client.
            EventClientConnect clientConnect;
            clientConnect.Pulse();
        } catch (const Exception& e) {
            Report(false);
            AddLine(e.GetMessage());
            // Whatever failed would most likely fail again at once: no faster than one try a second.
            WaitBeforeRetry();
        } catch (...) {
            Report(false);
            AddLine(L"Exception reading server log.");
            WaitBeforeRetry();
        }
    }
    return 0;
}

void PipeControlMessenger::ReadLoop() {
    while (!stop_) {
        std::wstring line;
        const PipeClient::ReadResult result = pipe_.Read(line);
        // Any result but a line ends the session and shows the disconnect line, whatever the
        // cause.
        if (result != PipeClient::ReadResult::Line) {
            AddLine(L"Tavrel server disconnected");
            break;
        }
        AddLine(line);
    }
    pipe_.Close();
}

void PipeControlMessenger::WaitBeforeRetry() {
    // Ten waits of 100 ms, with the flag checked between them. Stop sets stopEvent_, so the
    // current wait returns early; a Stop at 350 ms ends the loop during the fourth wait.
    for (int i = 0; i < 10 && !stop_; ++i) (void)stopEvent_.Wait(100);
}

void PipeControlMessenger::AddLine(const std::wstring& text) const {
    PostToOwner([text](ListCtrl& list) { list.AddLine(text); });
}

void PipeControlMessenger::Report(bool connected) const {
    // With no callback given, nothing is posted.
    if (!connected_) return;
    // The posted call captures its own copy of the callback, so it does not read the reader's
    // member from the window thread.
    owner_.Post([report = connected_, connected](QWidget*) { report(connected); });
}

void PipeControlMessenger::PostToOwner(std::function<void(ListCtrl&)> call) const {
    owner_.Post([call = std::move(call)](QWidget* window) {
        const CWinApp* app = GetApp();
        // The window is looked up again when the call runs; if no app exists or the handle no
        // longer maps to a ListCtrl, the call is dropped.
        if (auto* list = dynamic_cast<ListCtrl*>(app ? app->Lookup(window) : nullptr)) call(*list);
    });
}
