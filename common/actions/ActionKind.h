#pragma once
#include "common/actions/ActionEditors.h"
#include "common/actions/ActionField.h"
#include "common/actions/ActionRunners.h"
#include "common/actions/IAction.h"
#include "common/KeptElements.h"

#include <memory>
#include <string>
#include <utility>

// What every action kind with stored settings shares. `Kind` names its element and fields in
//   static const ActionTable<Settings> kTable;
// and supplies its name, icon, description, and either its own Run or the Perform that ActionRunners
// registers for it. Create and Clone both copy the settings; Edit runs the editor the manager
// registered for the kind.
template <class Kind, class KindSettings>
class ActionKind : public IAction {
public:
    using Settings = KindSettings;

    ActionKind() = default;
    explicit ActionKind(Settings settings) : settings_(std::move(settings)) {}

    void StartElement(const std::wstring& name, XMLReader& reader) override {
        if (IsActionField(Kind::kTable, name)) kept_.Known();
        else kept_.Keep(name, reader);
    }
    void EndElement(const std::wstring& name, XMLReader& reader) override {
        if (name == Kind::kTable.element) {
            reader.Pop();
        } else {
            ReadActionField(Kind::kTable, settings_, name, reader);
        }
    }
    void Write(XMLStream& stream) const override { WriteActionFields(Kind::kTable, settings_, stream, &kept_); }

    std::shared_ptr<IObject> Create() const override { return std::make_shared<Kind>(settings_); }
    std::shared_ptr<IAction> Clone() const override {
        auto copy = std::make_shared<Kind>(settings_);
        copy->kept_ = kept_;
        return copy;
    }
    bool IsEditable() const override { return true; }
    bool Edit(EditParent* parent, const ActionEditContext* context) override {
        return ActionEditors::Edit(*this, parent, context);
    }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override {
        ActionRunners::Run(*this, message, protocol, config);
    }

    Settings& Fields() { return settings_; }
    const Settings& Fields() const { return settings_; }

protected:
    Settings settings_;
    // Fields of which this version knows nothing.
    KeptElements kept_;
};
