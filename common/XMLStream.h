#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Writer of the configuration's XML dialect: no declaration, no attributes, no whitespace,
// one element per field, texts escaped with exactly five entities, flags as "true"/"false".
class XMLStream {
public:
    explicit XMLStream(std::wostream& output);
    XMLStream(const XMLStream&) = delete;
    XMLStream& operator=(const XMLStream&) = delete;

    void OpenElement(const std::wstring& name);
    // Throws when no element is open (an unbalanced IEventHandler::Write).
    void CloseElement();
    void WriteText(std::wstring_view text);
    void WriteNumber(long long value);

    void WriteElement(const std::wstring& name, std::wstring_view text);
    void WriteNumberElement(const std::wstring& name, long long value);
    void WriteFlagElement(const std::wstring& name, bool value);

    static std::wstring Escape(std::wstring_view text);

private:
    std::wostream& output_;
    std::vector<std::wstring> open_;
};
