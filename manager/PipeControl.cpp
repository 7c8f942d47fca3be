/*
 * The log list control. reader_ feeds it lines and reports the connection through the callback
 * given to Start. A context menu, opened by the right button, the menu key or Shift+F10, copies
 * the shown log, saves the service's log file, clears the window, or switches the network trace
 * held in trace_. The destructor stops and joins the reader before the control's members go away.
 */
#include "manager/PipeControl.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "manager/OpenOnDesktop.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/Clipboard.h"
#include "manager/windows/ContextMenu.h"
#include "manager/windows/DescribeFailure.h"
#include "manager/windows/DesktopServices.h"
#include "platform/fs/FileAccess.h"

#include <QApplication>
#include <QKeySequence>
#include <QListWidget>
#include <QShortcut>

PipeControl::PipeControl() = default;

PipeControl::~PipeControl() {
    // The reader goes first: it may still post lines to the window.
    reader_.Stop();
    // Stop asks the reader to end, and Join waits until it has.
    reader_.Join();
}

void PipeControl::OnCreate() {
    QListWidget* list = List();
    // With CustomContextMenu the list emits customContextMenuRequested instead of showing a menu
    // of its own.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right button; positions over a scroll area are the viewport's.
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [this, list](const QPoint& position) {
        Guarded([&] {
            // The position is in viewport coordinates and becomes a screen point for the menu.
            const QPoint screen = list->viewport()->mapToGlobal(position);
            OnContextMenu(screen.x(), screen.y());
        });
    });
    // The keyboard's routes: the menu key and Shift+F10, the menu showing over the list.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, list);
        // WidgetShortcut fires only while the list itself has the focus.
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, list, [this, list] {
            Guarded([&] {
                // From the keyboard, the menu opens at the centre of the visible list.
                const QPoint screen = list->viewport()->mapToGlobal(list->viewport()->rect().center());
                OnContextMenu(screen.x(), screen.y());
            });
        });
    }
}

void PipeControl::Start(std::function<void(bool)> connected) {
    reader_.Start(*this, std::move(connected));
    // The application's font is set on the control's window, when one exists.
    if (QWidget* window = GetHwnd()) window->setFont(QApplication::font());
}

void PipeControl::Stop() { reader_.Stop(); }

void PipeControl::OnContextMenu(int x, int y) {
    ContextMenu menu;
    menu.AddItem(kCopyLog, L"Copy log to clipboard");
    menu.AddItem(kSaveLog, L"Save log to file");
    menu.AddItem(kClearLog, L"Clear log window");
    menu.AddSeparator();
    menu.AddItem(kTraceNetwork, L"Trace network connection");
    // The tick shows whether the trace is currently held.
    menu.CheckItem(kTraceNetwork, trace_.IsHeld());
    // Any id that is none of the four items falls to the default case and does nothing.
    OnMenuChoice(menu.Track(x, y));
}

void PipeControl::OnMenuChoice(int id) {
    switch (id) {
    case kCopyLog:
        CopyLog();
        break;
    case kSaveLog:
        SaveLog();
        break;
    case kClearLog:
        Clear();
        break;
    case kTraceNetwork: {
        // Read before Toggle, so that switching off, not on, opens the data folder.
        const bool wasTracing = trace_.IsHeld();
        trace_.Toggle();
        // Switched off: the trace file written meanwhile is in the data folder.
        if (wasTracing) OpenOnDesktop(GetHwnd(), L"The folder of the trace file", GetDataFolder());
        break;
    }
    default:
        break;
    }
}

// Copies the text the control shows, not the log file on disk.
void PipeControl::CopyLog() {
    Clipboard clipboard;
    clipboard.SetText(GetText());
}

void PipeControl::SaveLog() {
    DesktopServices::FileDialog dialog;
    dialog.title = L"Save Log As";
    dialog.filterName = L"Text File";
    dialog.filterPattern = L"*.txt";
    dialog.defaultExtension = L"txt";
    dialog.initialName = L"log.txt";
    const auto chosen = Desktop().GetSaveFileName(GetHwnd(), dialog);
    // A cancelled dialog returns before the log file is read.
    if (!chosen) return;
    // Saves the service's whole log file, which may hold more than the window shows.
    auto log = platform::fs::ReadWholeFile(PathFromWide(GetLogPath()));
    // Failures throw an Exception naming the path, for the caller to show.
    if (!log) throw Exception(DescribeFailure(L"The service's log " + GetLogPath() + L" cannot be read", log.GetError()), TV_HERE);
    // Mode 0600 gives the saved copy read and write access for its owner only; an existing file is
    // overwritten.
    if (auto saved = platform::fs::OverwriteFile(PathFromWide(*chosen), *log, 0600); !saved) {
        throw Exception(DescribeFailure(L"The log cannot be saved to " + *chosen, saved.GetError()), TV_HERE);
    }
}
