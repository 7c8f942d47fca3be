#pragma once
#include "common/actions/IAction.h"
#include "common/KeptElements.h"

#include <cstddef>
#include <memory>
#include <vector>

// The actions of an account, run in order on every message that passed the rules. A list may
// hold further lists; it owns its children.
class ActionList : public IAction {
public:
    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    // A new, empty list: the children of a prototype are not carried over.
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 102; }
    std::wstring GetDescription() const override { return L"A list of actions"; }
    bool IsEditable() const override { return true; }
    // Runs every child in its own error handler: a failure is logged and the next child runs. A
    // failure of kind Environment (a print server gone, a full disk) ends the list instead and is
    // thrown on, unlogged. Part 0 of the message is selected again after each child that returns.
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    // The same from child `first` on. Before a failure of kind Environment is thrown on, `failed`
    // is set to the index of the child that failed.
    void RunFrom(std::size_t first, std::size_t& failed, std::shared_ptr<Message>& message,
                 std::shared_ptr<MailProtocol>& protocol, Config& config);
    // Copies every child, nested lists included.
    std::shared_ptr<IAction> Clone() const override;

    // Indexes run from 0 to GetCount() - 1; out-of-range indexes throw std::out_of_range.
    int GetCount() const { return static_cast<int>(actions_.size()); }
    std::shared_ptr<IObject> GetAt(int index) const;
    void SetAt(int index, std::shared_ptr<IObject> action);
    void RemoveAt(int index);
    void Add(std::shared_ptr<IObject> action);

private:
    std::vector<std::shared_ptr<IObject>> actions_;
    // What stood among the actions besides them (comments). Actions of kinds this version does not
    // know are UnknownActions in the list.
    KeptElements kept_;
};
