#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Writer of the configuration's XML dialect: no declaration, no attributes, no whitespace,
// one element per field, texts escaped with exactly five entities, flags as "true"/"false".
class KeptElements;

class XMLStream {
public:
    explicit XMLStream(std::wostream& output);
    XMLStream(const XMLStream&) = delete;
    XMLStream& operator=(const XMLStream&) = delete;

    // `kept`: the element's children of which this version knows nothing, written back among the
    // children that the element's owner writes, each where it was read.
    void OpenElement(const std::wstring& name, const KeptElements* kept = nullptr);
    // Throws when no element is open (an unbalanced IEventHandler::Write).
    void CloseElement();
    // Elements kept whole as they were read (an action of an unknown kind), written where a child
    // of the open element written now would stand.
    void WriteKeptElements(const KeptElements& elements);
    void WriteText(std::wstring_view text);
    void WriteNumber(long long value);

    void WriteElement(const std::wstring& name, std::wstring_view text);
    void WriteNumberElement(const std::wstring& name, long long value);
    void WriteFlagElement(const std::wstring& name, bool value);

    static std::wstring Escape(std::wstring_view text);

private:
    std::wostream& output_;
    struct Open {
        std::wstring name;
        const KeptElements* kept = nullptr;
        std::size_t children = 0;
        std::size_t nextKept = 0;
    };
    // Writes the kept children of `element` that stood before its known child number `before`.
    void WriteKept(Open& element, std::size_t before);

    std::vector<Open> open_;
};
