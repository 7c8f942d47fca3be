#pragma once
#include "service/template/TemplateValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One step of a template variable's filter chain. The compiler creates it by name and adds its
// parameters (already unquoted and stripped); evaluation applies it to a copy of the value.
// Every filter checks its parameter count before the kind of the value.
class Filter {
public:
    Filter() = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    virtual ~Filter();

    // Changes the value in place; throws Exception for wrong parameters or a value of the wrong kind.
    virtual void Apply(TemplateValue& value) const = 0;
    void AddParameter(std::wstring parameter);

protected:
    const std::vector<std::wstring>& GetParameters() const { return parameters_; }
    // Throws the message unless the filter has exactly count parameters.
    void RequireParameterCount(std::size_t count, const wchar_t* message) const;
    // A parameter of plain decimal digits that fits 32 bits; nullopt for anything else, a sign
    // included.
    static std::optional<std::uint32_t> ReadNumber(const std::wstring& text);
    // The date filters without parameters: choose the form that dateformat writes.
    void SelectDateForm(TemplateValue& value, std::uint32_t selector) const;

private:
    std::vector<std::wstring> parameters_;
};
