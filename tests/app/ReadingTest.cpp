// Reading sources: the whole document in the pane or its selection, through the clipboard,
// against real documents in the real browser engine.

#include "AppTestSupport.h"
#include "TestDocuments.h"
#include "app/MainTextBox.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>

using namespace vd;
using namespace vd::test;

namespace {

class Reading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QGuiApplication::clipboard()->setText(QStringLiteral("baseline at start"));
        app = std::make_unique<StartedApp>();
        ASSERT_TRUE(app->loaded);
        app->form->activateWindow();
        QApplication::setActiveWindow(app->form.get());
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Opens the file in the pane and waits until the engine finished loading it.
    void show(const QString& path) { showUrl(QUrl::fromLocalFile(path).toString()); }
    void showUrl(const QString& url) {
        QWebEnginePage* page = app->form->WB()->Document();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        app->form->WB()->Navigate(url);
        ASSERT_TRUE(waitUntil(
            [&] { return !loaded.isEmpty() && app->form->WB()->LocationURL() == url; }, 20000))
            << url.toStdString();
    }

    // Selects the text of the element with the given id in the shown page, as the user would
    // by dragging over it.
    void selectElement(const QString& id, const QString& text) {
        QWebEnginePage* page = app->form->WB()->Document();
        page->runJavaScript(QStringLiteral("window.getSelection().selectAllChildren("
                                           "document.getElementById('%1'));")
                                .arg(id));
        ASSERT_TRUE(waitUntil([&] { return page->selectedText() == text; }, 5000));
    }

    QTemporaryDir dir;
    std::unique_ptr<StartedApp> app;
};

struct DocumentCase {
    const char* name;
    const char* file;
    QByteArray bytes;
    QString expected; // the clipboard text, hence the spoken text
};
void PrintTo(const DocumentCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeDocument : public Reading, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(WholeDocument, IsCopiedAndSpoken) {
    const DocumentCase& c = GetParam();
    show(write(QString::fromLatin1(c.file), c.bytes));
    QSignalSpy started(app->voice, &::speech::ISpeechVoice::StartStream);
    app->voice->calls.clear();
    app->form->btn2_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.expected);
    EXPECT_EQ(app->form->MainTxtBox()->text(), c.expected);
    EXPECT_EQ(app->voice->calls, QStringList{QStringLiteral("Speak(11)")});
    EXPECT_EQ(app->voice->lastSpokenText, c.expected);
    EXPECT_TRUE(started.wait(10000));
}

INSTANTIATE_TEST_SUITE_P(
    Reading, WholeDocument,
    ::testing::Values(
        DocumentCase{"html", "page.html",
                     "<html><body><h1>Title</h1><p>First paragraph.</p></body></html>",
                     QStringLiteral("Title\nFirst paragraph.")},
        DocumentCase{"text", "notes.txt", "Plain text line one.\nLine two.\n",
                     QStringLiteral("Plain text line one.\nLine two.")},
        DocumentCase{
            "xml_source", "speech.xml",
            "<voice required=\"Gender=Male\">Hello &amp; welcome.</voice>",
            QStringLiteral("<voice required=\"Gender=Male\">Hello &amp; welcome.</voice>")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reading, WholePdfJustLoadedIsSpoken) {
    show(
        write(QStringLiteral("doc.pdf"), vdtest::makePdf({QStringLiteral("Portable document text."),
                                                          QStringLiteral("Second line here.")})));
    // Right after loading: the viewer takes input only after a while.
    app->form->btn2_Click();
    const QString text = app->form->MainTxtBox()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Portable document text."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second line here."))) << text.toStdString();
    EXPECT_EQ(app->voice->lastSpokenText, text);
}

TEST_F(Reading, SelectionIsSpokenWhenItDiffersFromTheBaseline) {
    show(write(QStringLiteral("sel.html"),
               "<html><body><p id='a'>Alpha words here.</p><p id='b'>baseline at start</p>"
               "</body></html>"));
    ASSERT_EQ(app->form->ClipboardBaseline(), QStringLiteral("baseline at start"));

    // A selection that differs from the baseline is spoken.
    selectElement(QStringLiteral("a"), QStringLiteral("Alpha words here."));
    app->form->btn3_Click();
    EXPECT_EQ(app->form->MainTxtBox()->text(), QStringLiteral("Alpha words here."));
    EXPECT_EQ(app->voice->lastSpokenText, QStringLiteral("Alpha words here."));

    // A selection equal to the clipboard's text at start-up is not.
    app->voice->calls.clear();
    selectElement(QStringLiteral("b"), QStringLiteral("baseline at start"));
    app->form->btn3_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("baseline at start"));
    EXPECT_EQ(app->form->MainTxtBox()->text(), QStringLiteral("Alpha words here."));
    EXPECT_TRUE(app->voice->calls.isEmpty());
}

TEST_F(Reading, NothingSelectedSpeaksWhatWasCopiedSinceStartUpOnly) {
    show(write(QStringLiteral("empty-sel.html"), "<html><body><p>Some page.</p></body></html>"));
    // The clipboard still holds the start-up text: nothing is spoken.
    app->voice->calls.clear();
    const QString before = app->form->MainTxtBox()->text();
    app->form->btn3_Click();
    EXPECT_TRUE(app->voice->calls.isEmpty());
    EXPECT_EQ(app->form->MainTxtBox()->text(), before);

    // Something was copied since: that earlier text is spoken again.
    QGuiApplication::clipboard()->setText(QStringLiteral("Copied by the user earlier."));
    app->form->btn3_Click();
    EXPECT_EQ(app->voice->calls, QStringList{QStringLiteral("Speak(11)")});
    EXPECT_EQ(app->form->MainTxtBox()->text(), QStringLiteral("Copied by the user earlier."));
}

TEST_F(Reading, BlankPageSpeaksWhatTheClipboardHeld) {
    // about:blank is shown after start-up; select-all and copy put nothing on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("Held before."));
    showUrl(QStringLiteral("about:blank"));
    app->form->btn2_Click();
    EXPECT_EQ(app->form->MainTxtBox()->text(), QStringLiteral("Held before."));

    QGuiApplication::clipboard()->clear();
    app->voice->calls.clear();
    app->form->btn2_Click();
    EXPECT_EQ(app->form->MainTxtBox()->text(), QString());
    EXPECT_TRUE(app->voice->calls.isEmpty()); // an empty text speaks nothing
}

} // namespace
