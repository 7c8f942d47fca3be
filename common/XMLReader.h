#pragma once
#include <istream>
#include <string>
#include <string_view>
#include <vector>

class IEventHandler;

// Reader of the configuration's XML dialect. It hands every tag to the handler on top of its
// stack (see IEventHandler for the hand-over between containers and children).
class XMLReader {
public:
    XMLReader() = default;
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    // The caller pushes the root handler before parsing. Handlers are not owned.
    void Push(IEventHandler* handler);
    void Pop();

    // The text of the element that just ended, entities decoded. Throws on an unknown entity.
    std::wstring Value() const;
    // The text read as a signed decimal integer (leading white space, optional sign, digits,
    // stopping at the first other character). Text that holds no number reads as 0; a number out
    // of range reads as the nearest limit.
    int IntValue() const;
    // The text that stood before the tag being handled, entities and all, its characters in UTF-8.
    const std::string& RawText() const { return pending_; }
    // True only when the text is exactly "true".
    bool FlagValue() const;

    // Reads the whole stream, driving the handlers. Elements nested deeper than kMaxDepth throw
    // the text-and-line Exception: nothing the writer makes comes near, and the objects built
    // from them are released recursively.
    void ParseXml(std::wistream& input);
    // The same for a configuration file's bytes, decoded a character at a time (see DecodeXmlFile).
    void ParseXml(std::string_view fileBytes);
    // True once the first element of the stream has been closed again: a stream that ends before
    // that (an empty or cut-off file) was not read whole.
    bool RootClosed() const { return rootClosed_; }

    static constexpr int kMaxDepth = 64;

private:
    void Take(wchar_t c);
    void Tag(const std::wstring& text);

    std::vector<IEventHandler*> handlers_;
    // The text since the last '<' or '>', and the text before the tag in hand. Held in UTF-8, a
    // fourth of their wide size: the text of one element may be most of the file.
    std::string collected_;
    std::string pending_;
    int depth_ = 0;
    bool rootClosed_ = false;
};

// Decodes the five entities; any other entity throws "Error unknown entity reading config file".
std::wstring UnescapeXml(std::wstring_view text);
