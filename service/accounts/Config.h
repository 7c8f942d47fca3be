#pragma once
#include "common/IEventHandler.h"
#include "common/KeptElements.h"
#include "service/accounts/Queues.h"

#include <functional>
#include <istream>
#include <string>
#include <string_view>

// The root of the configuration "tvconfig.xml": the SMTP settings used to forward messages and
// the accounts.
class Config : public IEventHandler {
public:
    Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    Queues& GetQueues() { return queues_; }

    // Reads "tvconfig.xml" of the data folder. A missing file changes nothing. A damaged file
    // throws and leaves the configuration as it was, so the service goes on with what it ran.
    // SMTP fields that the file lacks keep their values.
    void Load();
    // The manager's load, which must not take an unreadable file for a missing one (it would then
    // save a configuration without the file's accounts over it): false when there is no file; a
    // file that cannot be opened throws the system-error Exception, a damaged one as Load.
    bool LoadForEditing();
    // Reads a configuration from an open stream into this object (the account list is emptied first).
    void Read(std::wistream& input);
    // The same from a file's bytes, decoded as they are read (see DecodeXmlFile).
    void Read(std::string_view fileBytes);

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;

    std::wstring smtpServer = L"localhost";
    std::wstring smtpUserName;
    std::wstring smtpPassword;  // clear text in memory only
    bool smtpAuthenticated = false;
    bool smtpSecure = false;

private:
    void ReadWith(const std::function<void(XMLReader&)>& parse);
    void CopySmtpSettings(const Config& from);

    Queues queues_;
    // Settings of which this version knows nothing.
    KeptElements kept_;
};

// The manager's save: writes "tvconfig.xml" whole through a temporary file, then asks the service
// to load it again. Throws when the file cannot be written; the old file then stays as it was.
void SaveConfig(const Config& config);
