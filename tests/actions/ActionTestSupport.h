#pragma once
#include "common/ActionList.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

#include <memory>
#include <sstream>
#include <string>

namespace actions_test {

inline std::wstring Written(const IEventHandler& object) {
    std::wostringstream out;
    XMLStream stream(out);
    object.Write(stream);
    return out.str();
}

// Stands for the account that owns a list: it hands the reader to the list at "actions".
class Owner : public IEventHandler {
public:
    explicit Owner(ActionList& list) : list_(list) {}
    void StartElement(const std::wstring& name, XMLReader& reader) override {
        if (name == L"actions") reader.Push(&list_);
    }
    void EndElement(const std::wstring&, XMLReader&) override {}
    void Write(XMLStream&) const override {}

private:
    ActionList& list_;
};

inline void ReadInto(ActionList& list, const std::wstring& text) {
    Owner owner(list);
    XMLReader reader;
    reader.Push(&owner);
    std::wistringstream in(text);
    reader.ParseXml(in);
}

inline std::shared_ptr<ActionList> Read(const std::wstring& text) {
    auto list = std::make_shared<ActionList>();
    ReadInto(*list, text);
    return list;
}

}  // namespace actions_test
