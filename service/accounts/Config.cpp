/*
 * Loads, reads and writes the configuration. Load parses the file into a staged Config and only
 * then moves its SMTP settings, unknown elements and queues into this one, after which legacy
 * accounts are converted. Parsing goes through ReadWith, which pushes this object as the reader's
 * handler. StartElement hands "queues" to the queue list and keeps unknown elements, and
 * EndElement stores the SMTP values. SaveConfig builds the whole text before writing the file,
 * then signals the service to reload.
 */
#include "service/accounts/Config.h"

#include "common/Event.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "base/SystemErrorText.h"
#include "common/Files.h"
#include "common/Password.h"
#include "common/XMLFile.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "platform/fs/FileAccess.h"

#include <cerrno>

#include <sstream>

void Config::Load() {
    const auto bytes = ReadXmlFileBytes(PathFromWide(GetConfigPath()));
    if (bytes) {
        // Read into a copy first, so a damaged file cannot leave a partial account list behind.
        // SMTP fields the file lacks keep their values, so the copy starts from the current ones.
        Config staged;
        staged.CopySmtpSettings(*this);
        staged.Read(*bytes);
        CopySmtpSettings(staged);
        kept_ = std::move(staged.kept_);
        queues_.TakeQueuesFrom(staged.queues_);
    }
    // Runs whether or not a file was found, but a Read that throws skips it.
    queues_.ConvertLegacyQueues();
}

bool Config::LoadForEditing() {
    const auto opened = platform::fs::OpenRegularFile(PathFromWide(GetConfigPath()));
    // ENOENT counts as no file; any other failure to open throws here, before Load could treat the
    // file as missing.
    if (!opened && opened.GetError().code != ENOENT) throw Exception(opened.GetError().code, TV_HERE);
    Load();
    // The opened handle only serves as a probe: Load reads the file again by its path.
    return static_cast<bool>(opened);
}

void Config::CopySmtpSettings(const Config& from) {
    smtpServer = from.smtpServer;
    smtpUserName = from.smtpUserName;
    smtpPassword = from.smtpPassword;
    smtpAuthenticated = from.smtpAuthenticated;
    smtpSecure = from.smtpSecure;
}

void Config::Read(std::wistream& input) {
    ReadWith([&](XMLReader& reader) { reader.ParseXml(input); });
}

void Config::Read(std::string_view fileBytes) {
    ReadWith([&](XMLReader& reader) { reader.ParseXml(fileBytes); });
}

void Config::ReadWith(const std::function<void(XMLReader&)>& parse) {
    // Both are emptied first, so reading into a used Config replaces its accounts and kept
    // elements instead of adding to them.
    queues_.Clear();
    kept_.Clear();
    XMLReader reader;
    reader.Push(this);
    parse(reader);
    // A cut-off file would drop accounts or fields (a login without its password) without a word.
    if (!reader.RootClosed()) {
        throw Exception(L"The configuration ends before its root element is closed and is not loaded", TV_HERE);
    }
}

void Config::StartElement(const std::wstring& name, XMLReader& reader) {
    // The root element is neither a field nor a kept element.
    if (name == L"config") return;
    if (name == L"queues") reader.Push(&queues_);
    else if (name != L"smtpauthenticated" && name != L"smtpsecure" && name != L"smtpserver" &&
             name != L"smtpusername" && name != L"smtppassword") {
        kept_.Keep(name, reader);
        return;
    }
    // Reached only for "queues" and the five SMTP fields; every other name has already returned
    // after being kept.
    kept_.Known();
}

void Config::EndElement(const std::wstring& name, XMLReader& reader) {
    // Only the exact text "true" sets an option, so "True" or "1" read as false.
    if (name == L"smtpauthenticated") smtpAuthenticated = reader.Value() == L"true";
    else if (name == L"smtpsecure") smtpSecure = reader.Value() == L"true";
    else if (name == L"smtpserver") smtpServer = reader.Value();
    else if (name == L"smtpusername") smtpUserName = reader.Value();
    else if (name == L"smtppassword") smtpPassword = UnprotectPassword(reader.Value());
}

void Config::Write(XMLStream& stream) const {
    stream.OpenElement(L"config", &kept_);
    stream.WriteElement(L"smtpauthenticated", smtpAuthenticated ? L"true" : L"false");
    stream.WriteElement(L"smtpsecure", smtpSecure ? L"true" : L"false");
    stream.WriteElement(L"smtpserver", smtpServer);
    stream.WriteElement(L"smtpusername", smtpUserName);
    stream.WriteElement(L"smtppassword", ProtectPassword(smtpPassword));
    queues_.Write(stream);
    stream.CloseElement();
}

void SaveConfig(const Config& config) {
    // The whole text is made first: a failure (e.g. protecting a password) leaves the file untouched.
    std::wostringstream text;
    XMLStream stream(text);
    config.Write(stream);
    if (const auto written = WriteXmlFile(PathFromWide(GetConfigPath()), text.str()); !written) {
        throw Exception(L"Unable to write the configuration file " + GetConfigPath() + L": " +
                            platform::ReasonText(written.GetError()),
                        TV_HERE);
    }
    // Reached only after a successful write, so the service reloads the new file.
    EventLoadConfig().Set();
}
