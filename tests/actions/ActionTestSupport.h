/*
 * Reads an actions XML text into an ActionList with tvtest::ReadAt, using "actions" as the root
 * element, and re-exports Written so tests can compare a list's output with its input.
 */
#pragma once
#include "common/actions/ActionList.h"
#include "support/XmlTestSupport.h"

#include <memory>
#include <string>

namespace actions_test {

using tvtest::Written;

inline void ReadInto(ActionList& list, const std::wstring& text) { tvtest::ReadAt(list, L"actions", text); }

inline std::shared_ptr<ActionList> Read(const std::wstring& text) {
    auto list = std::make_shared<ActionList>();
    ReadInto(*list, text);
    return list;
}

}  // namespace actions_test
