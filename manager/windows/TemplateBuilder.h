#pragma once
#include <string>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// Builds the controls of a dialog or wizard page from its template. Controls are laid out by Qt
// layouts, not at fixed positions: sizes follow the font. Every control with an identifier carries
// it as its object name. Items go into the builder's container from top to bottom; Row and Group
// give builders for a row and for a group box.
//
// The window's own layout has two parts without spacing between them: the area of the validation
// messages (empty until one is shown) and the content, so that each message adds exactly its own
// height.
class TemplateBuilder {
public:
    // The builder of a window's content; makes the window's layout.
    explicit TemplateBuilder(QWidget* window);

    // The caption of the window.
    void Caption(const std::wstring& text);

    TemplateBuilder Group(const std::wstring& text, int id = 0);
    TemplateBuilder Row();

    // A label; `&` marks its mnemonic, which moves the focus to control `buddyId`.
    QLabel* Label(const std::wstring& text, int buddyId = 0, int id = 0);
    QLineEdit* Edit(int id);
    QLineEdit* PasswordEdit(int id);
    // Tab leaves it; Ctrl+Tab writes a tab (see MultiLineEdit).
    QPlainTextEdit* MultiLineEdit(int id);
    QCheckBox* CheckBox(int id, const std::wstring& text);
    // Radio buttons added to one container form one group.
    QRadioButton* RadioButton(int id, const std::wstring& text);
    // A list to choose one entry from; `sorted` keeps the entries in case-insensitive order.
    QComboBox* DropDownList(int id, bool sorted = false);
    // A list box whose rows all have one height.
    QListWidget* ListBox(int id);
    QPushButton* Button(int id, const std::wstring& text);
    QProgressBar* MarqueeProgress(int id);
    // A custom control of a registered class (see ControlClasses).
    QWidget* Custom(const std::wstring& className, int id);
    // Any other widget, placed like the others.
    void Add(QWidget* widget);
    void Stretch();

    // OK (the default button), Cancel and, when asked, Help, at the right.
    void StandardButtons(bool help = true);

    // Links each label to its buddy. Called once the whole template is built.
    static void LinkBuddies(QWidget* window);

    QWidget* Container() const { return container_; }

private:
    TemplateBuilder(QWidget* window, QWidget* container, QBoxLayout* layout);
    template <class Control>
    Control* Place(Control* control, int id);

    QWidget* window_;
    QWidget* container_;
    QBoxLayout* layout_;
};
