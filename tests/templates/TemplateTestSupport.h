/*
 * Runs one template end to end for the template tests and records the result in a TemplateOutcome,
 * so a case can expect text, a compile error or an evaluation error in one braced list.
 * ExpectOutcome then compares all three fields.
 */
#pragma once
#include "base/Exception.h"
#include "base/Strings.h"
#include "service/mail/DateTime.h"
#include "service/template/Template.h"
#include "service/template/TemplateVariables.h"

#include <gtest/gtest.h>

#include <string>

namespace tvtest {

inline EmailDate ParseDate(const std::wstring& header) {
    DateHeaderReader reader(header);
    return ParseEmailDate(reader);
}

// What compiling and evaluating one template gives: the text, or the error's text and where it
// was thrown.
struct TemplateOutcome {
    std::wstring text;
    std::wstring compileError;
    std::wstring evaluateError;
};

inline TemplateOutcome RunTemplate(const std::wstring& text, const TemplateVariables& variables) {
    TemplateOutcome outcome;
    try {
        // A throw from this constructor skips the inner catch and lands in the outer one, so at
        // most one error field is ever set.
        const Template compiled(text);
        try {
            outcome.text = compiled.Evaluate(variables);
        } catch (const Exception& e) {
            // Any other code fails the test, but the message is still recorded.
            EXPECT_EQ(e.GetCode(), Exception::kTextCode) << ToNarrow(text);
            outcome.evaluateError = e.GetMessage();
        }
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), Exception::kTextCode) << ToNarrow(text);
        outcome.compileError = e.GetMessage();
    }
    return outcome;
}

inline void ExpectOutcome(const TemplateOutcome& actual, const TemplateOutcome& expected, const std::wstring& text) {
    const std::string what = "template \"" + ToNarrow(text) + "\"";
    EXPECT_EQ(actual.compileError, expected.compileError) << what;
    EXPECT_EQ(actual.evaluateError, expected.evaluateError) << what;
    EXPECT_EQ(actual.text, expected.text) << what;
}

}  // namespace tvtest
