#pragma once
#include <string>

// Bytes that go to a printer unchanged, as one raw job. A failure throws the system-error
// Exception (source file "rawprint") and cancels a job that was already made, so nothing of it
// prints; nothing to send makes no job and is no failure.

// The data as one job "Tavrel Raw Data".
void RawPrintData(const std::wstring& printerName, const std::string& data);

// The file's bytes as one job named after the file's own name (FileJobTitle), read and sent 4096
// bytes at a time. A file that cannot be opened fails with code 2 before the printer is looked at.
void RawPrintFile(const std::wstring& fileName, const std::wstring& printerName);
