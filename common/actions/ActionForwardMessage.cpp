/*
 * The array order is the order the fields are written: to, from, body, subject. The same table
 * drives reading.
 */
#include "common/actions/ActionForwardMessage.h"

namespace {
constexpr ActionField<ForwardMessage::Settings> kForwardMessageFields[] = {
    {L"to", &ForwardMessage::Settings::to},
    {L"from", &ForwardMessage::Settings::from},
    {L"body", &ForwardMessage::Settings::body},
    {L"subject", &ForwardMessage::Settings::subject},
};
}  // namespace

const ActionTable<ForwardMessage::Settings> ForwardMessage::kTable{L"forward", kForwardMessageFields};

std::wstring ForwardMessage::GetName(bool detailed) const {
    return detailed ? L"Forward message to " + settings_.to : L"Forward message";
}
