// The validators: what passes, what fails with which message, and the network-path test over the
// kinds of file system.
#include "base/Exception.h"
#include "manager/windows/FileExistsValidator.h"
#include "manager/windows/IValidationMessageHandler.h"
#include "manager/windows/NotBlankValidator.h"
#include "manager/windows/NotNetworkPathValidator.h"
#include "manager/windows/NumberRangeValidator.h"
#include "manager/windows/TemplateValidator.h"
#include "platform/fs/PathChecks.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <fstream>

using namespace managertest;

namespace {

// Keeps every shown message in order, so a test can check how many were shown and their exact
// text; hiding is ignored.
class RecordingHandler : public IValidationMessageHandler {
public:
    std::vector<std::wstring> shown;
    void ShowMessage(const std::wstring& text) override { shown.push_back(text); }
    void HideMessage() override {}
};

// Id of the only field; each validator is built for it, and the field's object name is this
// number.
constexpr int kField = 1006;

struct Window {
    QWidget widget;
    // The edit gets no parent here; once added to the layout it belongs to widget and is deleted
    // with it.
    QLineEdit* edit = new QLineEdit();
    Window(const QString& text, bool enabled) {
        auto* layout = new QVBoxLayout(&widget);
        edit->setObjectName(QString::number(kField));
        edit->setMaxLength(100000);
        edit->setText(text);
        edit->setEnabled(enabled);
        layout->addWidget(edit);
    }
};

// Messages are compared verbatim against what the validators show.
const QString kUnc = QStringLiteral("Network paths (//server/share) aren't supported.");
const QString kMapped = QStringLiteral("Folders on a network file system aren't supported, use a local folder instead.");
const QString kRange = QStringLiteral("Interval must be between 1 and 1440 minutes.");
const QString kBlank = QStringLiteral("Enter a name to describe this account.");

}  // namespace

class ValidatorTest : public QObject {
    Q_OBJECT

private slots:
    void validators_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("message");  // empty: passes
        QTest::newRow("range: blanks around 12") << QStringLiteral("range") << QStringLiteral(" 12 ") << true << QString();
        // "12a" is refused with the range message; the row name reads it as 0, which is below 1.
        QTest::newRow("range: 12a reads as 0") << QStringLiteral("range") << QStringLiteral("12a") << true << kRange;
        QTest::newRow("range: empty reads as 0") << QStringLiteral("range") << QStringLiteral("") << true << kRange;
        // Both bounds are inclusive: 1 and 1440 pass, and 1441 fails.
        QTest::newRow("range: lowest") << QStringLiteral("range") << QStringLiteral("1") << true << QString();
        QTest::newRow("range: highest") << QStringLiteral("range") << QStringLiteral("1440") << true << QString();
        QTest::newRow("range: above") << QStringLiteral("range") << QStringLiteral("1441") << true << kRange;
        // A leading plus sign is accepted.
        QTest::newRow("range: sign") << QStringLiteral("range") << QStringLiteral("+7") << true << QString();
        // A disabled field passes whatever it holds, and no message is shown.
        QTest::newRow("range: disabled passes") << QStringLiteral("range") << QStringLiteral("abc") << false << QString();
        QTest::newRow("blank: spaces") << QStringLiteral("blank") << QStringLiteral(" \t ") << true << kBlank;
        QTest::newRow("blank: a letter") << QStringLiteral("blank") << QStringLiteral(" x ") << true << QString();
        QTest::newRow("network: two slashes") << QStringLiteral("network") << QStringLiteral("//host/share/x.eml") << true << kUnc;
        QTest::newRow("network: two backslashes") << QStringLiteral("network") << QStringLiteral("\\\\host\\share\\x.eml") << true << kUnc;
        // Leading blanks are skipped before the check for two leading separators.
        QTest::newRow("network: blanks, then backslashes") << QStringLiteral("network") << QStringLiteral("  \\\\h\\x") << true << kUnc;
        // An empty path passes the network check.
        QTest::newRow("network: empty") << QStringLiteral("network") << QStringLiteral("") << true << QString();
        QTest::newRow("network: local") << QStringLiteral("network") << QStringLiteral("/tmp/x.eml") << true << QString();
        // Folders that don't exist still pass, so this check needs no existing path.
        QTest::newRow("network: local, folders missing") << QStringLiteral("network") << QStringLiteral("/tmp/no/such/folder/{Subject}.eml") << true
                                                         << QString();
        QTest::newRow("network: relative") << QStringLiteral("network") << QStringLiteral("mail/x.eml") << true << QString();
        // Only a doubled separator counts as a network path; "/host/x" is local.
        QTest::newRow("network: one slash") << QStringLiteral("network") << QStringLiteral("/host/x") << true << QString();
        QTest::newRow("template: empty") << QStringLiteral("template") << QString() << true << QString();
        // A variable closed by a second '?' passes, blanks included.
        QTest::newRow("template: variables") << QStringLiteral("template") << QStringLiteral(" /tmp/?subject?.eml ") << true
                                             << QString();
        // A '?' with no closing partner fails with its own message.
        QTest::newRow("template: unclosed variable")
            << QStringLiteral("template") << QStringLiteral("/tmp/?subject.eml") << true
            << QStringLiteral("Template variable has no closing '?' character.");
    }
    void validators() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, message);
        RecordingHandler handler;
        std::shared_ptr<Validator> validator;
        if (kind == "range") {
            // 1 and 1440 are the inclusive bounds that the range rows test.
            validator = std::make_shared<NumberRangeValidator>(kField, &handler, kRange.toStdWString(), 1, 1440);
        } else if (kind == "template") {
            validator = std::make_shared<TemplateValidator>(kField, &handler);
        } else if (kind == "blank") {
            validator = std::make_shared<NotBlankValidator>(kField, &handler, kBlank.toStdWString());
        } else {
            validator = std::make_shared<NotNetworkPathValidator>(kField, &handler);
        }
        Window window(text, enabled);
        // Validate passes exactly when the row expects no message; a failure must show the message
        // once, and a pass must show none.
        QCOMPARE(validator->Validate(&window.widget), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(handler.shown.empty());
        } else {
            QCOMPARE(handler.shown.size(), std::size_t{1});
            QCOMPARE(Q(handler.shown[0]), message);
        }
    }

    void rangeMustRise() {
        RecordingHandler handler;
        try {
            // Equal bounds throw in the constructor, so the upper bound must be strictly greater
            // than the lower.
            NumberRangeValidator validator(kField, &handler, L"x", 5, 5);
            QFAIL("no exception");
        } catch (const Exception& exception) {
            QCOMPARE(Q(exception.GetMessage()), QStringLiteral("Error: To > From (158 validator)"));
        }
    }

    void fileExists() {
        tvtest::TempDir folder;
        const auto file = folder.Path() / "ring.wav";
        // Writing a few bytes makes the file exist for the first case.
        std::ofstream(file) << "RIFF";
        struct Case {
            std::string text;
            bool passes;
        } cases[] = {
            {file.string(), true},
            {(folder.Path() / "missing.wav").string(), false},
            {folder.Path().string(), false},  // a folder is no file to play
            {" " + file.string(), false},     // taken as it stands
            {"", false},
        };
        for (const auto& c : cases) {
            RecordingHandler handler;
            FileExistsValidator validator(kField, &handler, L"Use the browse button to select a sound file.");
            Window window(QString::fromStdString(c.text), true);
            QCOMPARE(validator.Validate(&window.widget), c.passes);
            // Each failing case shows exactly one message; passing cases show none.
            QCOMPARE(handler.shown.size(), c.passes ? std::size_t{0} : std::size_t{1});
        }
    }

    void networkFileSystems_data() {
        QTest::addColumn<qulonglong>("magic");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("network");
        // Each row pairs a file system magic number with a type name.
        QTest::newRow("NFS") << qulonglong(0x6969) << QStringLiteral("nfs4") << true;
        QTest::newRow("SMB") << qulonglong(0x517B) << QStringLiteral("smbfs") << true;
        QTest::newRow("SMB2") << qulonglong(0xFE534D42) << QStringLiteral("smb3") << true;
        QTest::newRow("CIFS") << qulonglong(0xFF534D42) << QStringLiteral("cifs") << true;
        QTest::newRow("9P") << qulonglong(0x01021997) << QStringLiteral("9p") << true;
        // sshfs and the local FUSE row share one magic number, so the type name alone makes sshfs
        // a network file system.
        QTest::newRow("sshfs") << qulonglong(0x65735546) << QStringLiteral("fuse.sshfs") << true;
        QTest::newRow("local FUSE") << qulonglong(0x65735546) << QStringLiteral("fuse.gvfsd-fuse") << false;
        QTest::newRow("ext4") << qulonglong(0xEF53) << QStringLiteral("ext4") << false;
        QTest::newRow("tmpfs") << qulonglong(0x01021994) << QStringLiteral("tmpfs") << false;
        QTest::newRow("overlay") << qulonglong(0x794C7630) << QStringLiteral("overlay") << false;
    }
    void networkFileSystems() {
        QFETCH(qulonglong, magic);
        QFETCH(QString, type);
        QFETCH(bool, network);
        // The type name is passed as std::string, next to the magic number.
        QCOMPARE(platform::fs::IsNetworkFileSystem(magic, type.toStdString()), network);
    }

    void localFoldersAreNotNetworkPaths() {
        QVERIFY(!platform::fs::IsOnNetworkFileSystem("/tmp"));
        QVERIFY(!platform::fs::IsOnNetworkFileSystem("/"));
        // A relative name is also reported as not on a network file system.
        QVERIFY(!platform::fs::IsOnNetworkFileSystem("relative"));
    }
};

TAVREL_MANAGER_TEST_MAIN(ValidatorTest)
#include "ValidatorTest.moc"
