#pragma once
#include "common/IEventHandler.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

#include <sstream>
#include <string>

namespace tvtest {

// The XML an object writes.
inline std::wstring Written(const IEventHandler& object) {
    std::wostringstream out;
    XMLStream stream(out);
    object.Write(stream);
    return out.str();
}

// Reads XML text into `target` as its owner would: the owner hands it the reader when `element`
// starts.
inline void ReadAt(IEventHandler& target, const std::wstring& element, const std::wstring& text) {
    class Owner : public IEventHandler {
    public:
        Owner(IEventHandler& target, const std::wstring& element) : target_(target), element_(element) {}
        void StartElement(const std::wstring& name, XMLReader& reader) override {
            if (name == element_) reader.Push(&target_);
        }
        void EndElement(const std::wstring&, XMLReader&) override {}
        void Write(XMLStream&) const override {}

    private:
        IEventHandler& target_;
        const std::wstring& element_;
    };
    Owner owner(target, element);
    XMLReader reader;
    reader.Push(&owner);
    std::wistringstream in(text);
    reader.ParseXml(in);
}

}  // namespace tvtest
