#pragma once
#include "manager/windows/Control.h"

#include <QSize>

#include <memory>
#include <string>

class IRule;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One row of the rules editor: the field to test ("From", "To", "Subject", "Body"), the test (the
// five of the rules), the comparison text and a Delete button, which asks the rules editor to
// remove the row. A row filled from a stored rule keeps that rule and gives it back while the
// user has not changed the row; a rule the lists cannot show makes a read-only row that shows
// the rule's description instead.
class RuleControl : public Control {
public:
    static constexpr const wchar_t* kClassName = L"Rule Control";

    explicit RuleControl(QWidget* window);

    // The size a row needs in the font of `context`.
    static QSize Measure(const QWidget* context);

    void OnCreate() override;
    // A click on Delete is passed to the rules editor that holds the row.
    void OnCommand(int id, int code, QWidget* from) override;

    // The field, the test (the selected entries; empty with none) and the comparison text, whole.
    std::wstring GetField() const;
    std::wstring GetTest() const;
    std::wstring GetComparison() const;
    // Select the entry equal to `text`, case and all; throw "Item not found" when there is none.
    void SetField(const std::wstring& text);
    void SetTest(const std::wstring& text);
    void SetComparison(const std::wstring& text);
    void EnableDelete(bool enable);

    // The rule the row was filled from; the texts the row shows now are its unchanged state.
    void SetSource(std::shared_ptr<IRule> rule);
    const std::shared_ptr<IRule>& GetSource() const { return source_; }
    // True when the row has a source rule and shows the texts it was filled with.
    bool IsUnchanged() const;
    // Shows `description` in place of the field, test and text, which can then not be edited.
    void ShowReadOnly(const std::wstring& description);
    bool IsReadOnly() const { return readOnly_; }

    QComboBox* GetFieldList() const { return field_; }
    QComboBox* GetTestList() const { return test_; }
    QLineEdit* GetComparisonEdit() const { return comparison_; }
    QPushButton* GetDeleteButton() const { return delete_; }
    QLabel* GetDescriptionLabel() const { return description_; }

private:
    QComboBox* field_ = nullptr;
    QComboBox* test_ = nullptr;
    QLineEdit* comparison_ = nullptr;
    QLabel* description_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::shared_ptr<IRule> source_;
    std::wstring sourceField_;
    std::wstring sourceTest_;
    std::wstring sourceComparison_;
    bool readOnly_ = false;
};
