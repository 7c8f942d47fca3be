#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The work of the service program that other parts of the system do. The run loop and the command
// words decide when each call runs and what happens to its errors; an implementation of this
// interface does the work itself. The product's implementation is MakeServiceWork()
// (service/ServiceWork.cpp); test programs hand their own to ServiceProgram.
//
// One object serves one run of the loop, or one command. It owns that run's database of handled
// messages and its configuration, made in that order when the object is made and released in the
// reverse order when it is destroyed, after the loop's events.
class ServiceWork {
public:
    virtual ~ServiceWork() = default;

    // The pre-check step: at the run's start, before the checks of every tick and check-now, and
    // before the commands that check or print. Throws, its text the line to log, when the service
    // could not act on the mail it would take: a message counts as handled once its actions
    // start, so the run then checks no account and tries again at its next tick.
    virtual void EnsureCanAct() = 0;
    // Run start: PrintedMessageDatabase::ImportLegacyPrintedList.
    virtual void ImportLegacyPrintedList() = 0;
    // Run start, after it: removes the temporary files of rewrites that a kill cut short.
    virtual void RemoveLeftoverFiles() = 0;
    // Run start, every EventLoadConfig, "printeml" and "newcheck": Config::Load on the object's
    // Config.
    virtual void LoadConfig() = 0;
    // Run start, after it: logs when each account is checked next.
    virtual void LogNextChecks() = 0;
    // Every one-minute time-out, first: DeleteDeferredTempFiles.
    virtual void DeleteDeferredFiles() = 0;
    // Then, with the trace wish read after the deletion: Queues::Tick(trace, config), which compacts
    // the database every 60th tick.
    virtual void Tick(bool trace) = 0;
    // EventCheckMail and "newcheck": Queues::CheckNow(trace, config); the names of the accounts whose
    // check did not go through to the end.
    virtual std::vector<std::wstring> CheckNow(bool trace) = 0;
    // Tick and CheckNow check only while no other process checks the accounts of the data folder
    // (CheckLock): without waiting, and throwing, its text the line to log, when another does.
    // "newcheck" first makes the object the folder's one checker until it is destroyed, waiting at
    // most `wait` for another process's check to end and throwing when it did not.
    virtual void HoldChecks(std::chrono::seconds wait) = 0;

    // "newcheck": PrintedMessageDatabase::DeleteFile.
    virtual void DeletePrintedDatabase() = 0;
    // "purge": PrintedMessageDatabase::CompactDatabase.
    virtual void CompactDatabase() = 0;
    // "print": HTMLParser::Parse of the text, then PrintWithDocument with the root node, the
    // printer, the printer's default settings and last page 999.
    virtual void PrintHtml(const std::wstring& html, const std::wstring& printer) = 0;
    // "printeml", after LoadConfig: a Message from the bytes (message number 0), an Imap object
    // that is never connected, then a default PrintBody and a default PrintAttachments on the
    // printer, each run with the message, the Imap object and the loaded Config.
    virtual void PrintSavedMessage(const std::vector<char>& bytes, const std::wstring& printer) = 0;
};

// The product's work.
std::unique_ptr<ServiceWork> MakeServiceWork();
