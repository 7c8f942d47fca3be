#pragma once
#include "common/IEventHandler.h"

#include <memory>
#include <string>

// The persistent kinds that the manager lists and edits (accounts, actions).
class IObject : public IEventHandler {
public:
    IObject() = default;
    IObject(const IObject&) = delete;
    IObject& operator=(const IObject&) = delete;

    // A new object of the same kind; whether it copies this one's settings is the kind's decision.
    virtual std::shared_ptr<IObject> Create() const = 0;
    // The kind's display name; with `detailed`, a name that includes the object's main setting.
    virtual std::wstring GetName(bool detailed) const = 0;
    // Resource number of the kind's icon in the manager.
    virtual int GetIconId() const = 0;
    virtual std::wstring GetDescription() const = 0;
    // Whether the manager offers an editor for the object.
    virtual bool IsEditable() const = 0;
};
