#pragma once
#include <string>

class XMLReader;
class XMLStream;

// Every persistent class reads itself from the configuration file and writes itself back.
// Reading: the object in charge (the top of the reader's stack) receives each tag. A container
// pushes a child when the child's start tag arrives; the child stores its leaf fields when their
// elements end and pops itself at its own end tag. A child element of a name it does not know
// (written by a newer version, or by hand) is kept whole and written back where it stood
// (KeptElements); end tags of names it does not know are ignored.
class IEventHandler {
public:
    virtual void StartElement(const std::wstring& name, XMLReader& reader) = 0;
    // The element's text is available from reader.Value() / IntValue() / FlagValue().
    virtual void EndElement(const std::wstring& name, XMLReader& reader) = 0;
    // One element named after the object, with one child element per field.
    virtual void Write(XMLStream& stream) const = 0;
    virtual ~IEventHandler() = default;
};
