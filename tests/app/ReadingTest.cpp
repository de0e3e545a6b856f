// Reading sources: the whole document in the pane or its selection, through the clipboard,
// against real documents in the real browser engine; and the word being spoken, highlighted in
// the pane's document along the reading.

#include "AppTestSupport.h"
#include "TestDocuments.h"
#include "app/MainTextBox.h"
#include "browser/FileListWidget.h"
#include "browser/FolderTreeWidget.h"
#include "common/WaitFor.h"
#include "pane/LocalListeners.h"
#include "pane/PanePage.h"
#include "pane/SpokenWordHighlight.h"
#include "pane/WebBrowserEx.h"
#include "skin/PictureButton.h"
#include "skin/tavSlider.h"
#include "speech/SaveSpeechDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <csignal>
#include <sndfile.h>

using namespace vd;
using namespace vdtest;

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
        // In the program's own script world: local documents run no scripts of their own.
        page->runJavaScript(QStringLiteral("window.getSelection().selectAllChildren("
                                           "document.getElementById('%1'));")
                                .arg(id),
                            QWebEngineScript::ApplicationWorld);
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
    QSignalSpy started(app->voice, &vd::speech::platform::ISpeechVoice::StartStream);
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
        // A plain-text document's copy keeps its spacing and letters as they stand: tabs,
        // leading spaces, blank lines, CR LF line ends, a no-break space, markup that is text.
        DocumentCase{"text_as_it_stands", "spacing.txt",
                     "\tIndented <b>not bold</b> &amp;\r\n\r\n\r\n  Two\xc2\xa0spaced "
                     "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \r\nend\n\n",
                     QStringLiteral("\tIndented <b>not bold</b> &amp;\n\n\n  Two spaced "
                                    "Привет \nend\n")},
        DocumentCase{
            "xml_source", "speech.xml",
            "<voice required=\"Gender=Male\">Hello &amp; welcome.</voice>",
            QStringLiteral("<voice required=\"Gender=Male\">Hello &amp; welcome.</voice>")},
        DocumentCase{"markdown", "notes.md", "# Title\n\nFirst *paragraph*.\n",
                     QStringLiteral("Title\nFirst paragraph.")},
        DocumentCase{
            "word", "letter.docx",
            vdtest::makeDocx(QStringLiteral("Title"), {QStringLiteral("First paragraph.")}),
            QStringLiteral("Title\nFirst paragraph.")},
        DocumentCase{"ebook", "book.epub",
                     vdtest::makeEpub(QStringLiteral("Book"),
                                      {{QStringLiteral("One"),
                                        QStringLiteral("<h1>Title</h1><p>First paragraph.</p>")}}),
                     QStringLiteral("Title\nFirst paragraph.")},
        DocumentCase{"rtf", "note.rtf", "{\\rtf1\\ansi First paragraph.\\par}",
                     QStringLiteral("First paragraph.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reading, ADocumentIsCopiedAsItsTextAlone) {
    // Whole or in part, a read puts the document's text alone on the clipboard, the text it
    // speaks, for a page too: what a page would add (or put in its place) plays no part.
    struct Case {
        const char* file;
        QByteArray bytes;
        bool markup;
    };
    const Case cases[] = {
        {"log.txt", "First line of the log.\nSecond line.\n", false},
        {"page.html", "<html><body><p><b>First</b> line of the page.</p></body></html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        show(write(QString::fromLatin1(c.file), c.bytes));
        app->form->btn2_Click();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(copied && copied->text().startsWith(QStringLiteral("First")));
        EXPECT_EQ(copied->hasHtml(), c.markup) << copied->formats().join(u' ').toStdString();
    }
    // A part of a plain-text document: the selection's text alone.
    show(write(QStringLiteral("part.txt"), "Alpha beta gamma.\n"));
    QWebEnginePage* page = app->form->WB()->Document();
    page->runJavaScript(
        QStringLiteral("var r = document.createRange();"
                       " var t = document.querySelector('pre').firstChild;"
                       " r.setStart(t, 6); r.setEnd(t, 10);"
                       " getSelection().removeAllRanges(); getSelection().addRange(r);"),
        QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(waitUntil([&] { return page->selectedText() == QStringLiteral("beta"); }, 5000));
    app->form->btn3_Click();
    EXPECT_EQ(app->form->MainTxtBox()->text(), QStringLiteral("beta"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
}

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

// A long plain text read whole: its start is spoken at once, taken from the page without
// selecting it, while the engine selects and copies the whole; the rest follows that speech
// (queued, not purged), and the text box and the clipboard hold the whole copy.
TEST_F(Reading, ALongTextIsSpokenWhileTheEngineCopiesIt) {
    QByteArray text;
    for (int n = 1; text.size() < 300000; ++n)
        text += "Line " + QByteArray::number(n) + " of the long text says something.\n";
    show(write(QStringLiteral("long.txt"), text));
    app->voice->calls.clear();
    app->voice->spokenTexts.clear();
    QTest::keyClick(app->form->windowHandle(), Qt::Key_F5);
    const QString whole = app->form->MainTxtBox()->text();
    // The copy holds the file's text (without its last line's end).
    EXPECT_TRUE(QString::fromLatin1(text).startsWith(whole));
    EXPECT_GE(whole.size(), text.size() - 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
    ASSERT_EQ(app->voice->spokenTexts.size(), 2);
    const QString first = app->voice->spokenTexts[0];
    EXPECT_LE(first.size(), 20000);
    EXPECT_GT(first.size(), 10000);
    EXPECT_TRUE(first.endsWith(QStringLiteral("says something.\n")))
        << first.right(40).toStdString();
    EXPECT_EQ(app->voice->spokenTexts[1], whole.mid(first.size()));
    EXPECT_EQ(app->voice->calls,
              (QStringList{QStringLiteral("Speak(11)"), QStringLiteral("Speak(9)")}));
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

// The language the document declares where the read text starts goes with it to the voice (a
// German page is read by a German voice); text from elsewhere declares none.
TEST_F(Reading, TheLanguageTheDocumentDeclaresGoesToTheVoice) {
    show(write(QStringLiteral("sprache.html"),
               "<html lang='de'><body><p id='a'>Guten Tag.</p><p id='b' lang='fr-CA'>Bonjour."
               "</p></body></html>"));
    app->form->btn2_Click();
    EXPECT_EQ(app->voice->lastSpokenText, QStringLiteral("Guten Tag.\n\nBonjour."));
    EXPECT_EQ(app->voice->lastTextLanguage, QStringLiteral("de"));

    selectElement(QStringLiteral("b"), QStringLiteral("Bonjour."));
    app->form->btn3_Click();
    EXPECT_EQ(app->voice->lastSpokenText, QStringLiteral("Bonjour."));
    EXPECT_EQ(app->voice->lastTextLanguage, QStringLiteral("fr-CA"));

    app->form->monitorTextDropped(QStringLiteral("Dropped words."));
    EXPECT_EQ(app->voice->lastSpokenText, QStringLiteral("Dropped words."));
    EXPECT_EQ(app->voice->lastTextLanguage, QString());

    // A page that declares nothing.
    show(write(QStringLiteral("plain.html"), "<html><body><p>No language.</p></body></html>"));
    app->form->btn2_Click();
    EXPECT_EQ(app->voice->lastSpokenText, QStringLiteral("No language."));
    EXPECT_EQ(app->voice->lastTextLanguage, QString());
}

// A read whose copy takes nothing says so and never speaks what the clipboard held before:
// nothing selected, or a blank page.
TEST_F(Reading, NothingToCopySaysSoAndSpeaksNothing) {
    show(write(QStringLiteral("empty-sel.html"), "<html><body><p>Some page.</p></body></html>"));
    const QString before = app->form->MainTxtBox()->text();
    const struct {
        const char* what;
        QString url;
        QString clipboard;
        bool whole;
        const char* says;
    } cases[] = {
        {"nothing selected, the start-up clipboard",
         {},
         QStringLiteral("baseline at start"),
         false,
         "Nothing is selected"},
        {"nothing selected, copied since",
         {},
         QStringLiteral("Copied by the user earlier."),
         false,
         "Nothing is selected"},
        {"a blank page", QStringLiteral("about:blank"), QStringLiteral("Held before."), true,
         "no text to select"},
        // Empty documents after one with text: never the previous one read again.
        {"an empty text file",
         QUrl::fromLocalFile(write(QStringLiteral("empty.txt"), {})).toString(),
         QStringLiteral("Held before."), true, "no text"},
        {"an empty page", QUrl::fromLocalFile(write(QStringLiteral("empty.html"), {})).toString(),
         QStringLiteral("Held before."), true, "no text"},
        {"an empty Markdown file",
         QUrl::fromLocalFile(write(QStringLiteral("empty.md"), {})).toString(),
         QStringLiteral("Held before."), true, "no text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.url.isEmpty()) {
            show(write(QStringLiteral("before.txt"), "Words shown before.\n"));
            showUrl(c.url);
        }
        QGuiApplication::clipboard()->setText(c.clipboard);
        app->voice->calls.clear();
        app->messages.boxes.clear();
        if (c.whole)
            app->form->btn2_Click();
        else
            app->form->btn3_Click();
        EXPECT_TRUE(app->voice->calls.isEmpty());
        EXPECT_EQ(app->form->MainTxtBox()->text(), before);
        ASSERT_EQ(app->messages.boxes.size(), 1u);
        EXPECT_EQ(app->messages.boxes[0].title, QStringLiteral("Read Error"));
        EXPECT_TRUE(app->messages.boxes[0].text.contains(QLatin1String(c.says)))
            << app->messages.boxes[0].text.toStdString();
    }
}

// The process that shows the page ends (a crash, or the system ending it for its memory): a
// read says the pane stopped and offers to load the document again, which then reads it.
TEST_F(Reading, AStoppedPaneSaysSoAndLoadsTheDocumentAgain) {
    const QString path = write(QStringLiteral("crash.html"), "<p>Read after the reload.</p>");
    show(path);
    QWebEnginePage* page = app->form->WB()->Document();
    const qint64 pid = page->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_NE(pid, QCoreApplication::applicationPid());
    QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(ended.wait(10000));

    const QString before = app->form->MainTxtBox()->text();
    app->voice->calls.clear();
    app->messages.boxes.clear();
    app->messages.answer = true; // load it again
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    app->form->btn2_Click();
    EXPECT_TRUE(app->voice->calls.isEmpty());
    EXPECT_EQ(app->form->MainTxtBox()->text(), before);
    ASSERT_EQ(app->messages.boxes.size(), 1u);
    EXPECT_EQ(app->messages.boxes[0].title, QStringLiteral("Read Error"));
    EXPECT_EQ(app->messages.boxes[0].kind, vd::MessageBoxRequest::Kind::Question);
    EXPECT_TRUE(app->messages.boxes[0].text.contains(QLatin1String("document pane stopped")))
        << app->messages.boxes[0].text.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, 20000)) << "not loaded again";
    app->messages.answer = false;
    app->messages.boxes.clear();
    app->form->btn2_Click();
    EXPECT_TRUE(app->messages.boxes.empty());
    EXPECT_EQ(app->voice->lastSpokenText, QStringLiteral("Read after the reload."));
}

// The user types the document's path into the address box and presses Enter: the focus is
// still in the address box when the read starts.
TEST_F(Reading, DocumentOpenedFromTheAddressBoxIsRead) {
    const QString path =
        write(QStringLiteral("typed.html"), "<html><body><p>Typed and read.</p></body></html>");
    QComboBox* box = app->form->WB()->AddressBox();
    box->setFocus(Qt::MouseFocusReason);
    QWebEnginePage* page = app->form->WB()->Document();
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    box->setEditText(path);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, 20000));
    app->form->btn2_Click();
    EXPECT_EQ(app->form->MainTxtBox()->text(), QStringLiteral("Typed and read."));
}

// The user walks the folder tree to the document's folder and double-clicks the document in
// the file list: the pane shows it and "play the whole material" reads it.
TEST_F(Reading, DocumentOpenedFromTheFileListIsRead) {
    write(QStringLiteral("story.html"), "<html><body><p>Found in the list.</p></body></html>");
    browser::FolderTreeWidget* tree = app->form->TreeView1();
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        if (tree->topLevelItem(0)->child(i)->text(0) == QStringLiteral("File System"))
            node = tree->topLevelItem(0)->child(i);
    ASSERT_TRUE(node);
    for (const QString& name : dir.path().split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        tree->expandItem(node);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == name)
                next = node->child(i);
        ASSERT_TRUE(next) << name.toStdString();
        node = next;
    }
    tree->setCurrentItem(node);
    browser::FileListWidget* list = app->form->ListView1();
    ASSERT_EQ(list->itemCount(), 1);
    ASSERT_EQ(list->itemAt(0)->text(0), QStringLiteral("story.html"));
    QWebEnginePage* page = app->form->WB()->Document();
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->itemAt(0)).center());
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, 20000));
    app->form->btn2_Click();
    EXPECT_EQ(app->form->MainTxtBox()->text(), QStringLiteral("Found in the list."));
}

// Clicks given while a read waits on the pane's copy: they arrive inside the read's waits.
class ReadInterrupted : public Reading {
protected:
    void SetUp() override {
        Reading::SetUp();
        show(write(QStringLiteral("doc.html"),
                   "<html><body><p>The document that must not be read.</p></body></html>"));
        app->voice->calls.clear();
    }
    // Runs `click` at the first moment the read lets events run, then reads the whole document.
    void readAndClick(const std::function<void()>& click) {
        QTimer::singleShot(0, app->form.get(), click);
        app->form->btn2_Click();
    }
    bool documentSpoken() const {
        return app->voice->lastSpokenText.contains(QStringLiteral("must not be read"));
    }
};

TEST_F(ReadInterrupted, StopCancelsTheRead) {
    app->form->MainTxtBox()->setText(QStringLiteral("Something long enough to be playing now."));
    app->form->button(QStringLiteral("speakbtn"))->click();
    ASSERT_TRUE(app->form->button(QStringLiteral("stopbtn"))->isEnabled());
    readAndClick([&] { app->form->button(QStringLiteral("stopbtn"))->click(); });
    EXPECT_FALSE(documentSpoken());
    EXPECT_EQ(app->form->MainTxtBox()->text(),
              QStringLiteral("Something long enough to be playing now."));
    EXPECT_TRUE(app->voice->calls.contains(QStringLiteral("Speak(2)")));
    EXPECT_FALSE(app->form->playback()->Speaking());
}

TEST_F(ReadInterrupted, ExitEndsItWithoutSpeakingOrAnyBox) {
    // The exit releases the voice: what it is asked to speak is recorded outside it.
    QStringList spoken;
    app->voice->refuseSpeak = [&](const QString& text, int) { spoken << text; };
    QSignalSpy ended(app->form.get(), &app::Form1::ended);
    readAndClick([&] { app->form->button(QStringLiteral("btn1"))->click(); });
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(app->form->Voice(), nullptr);
    EXPECT_TRUE(spoken.isEmpty()) << spoken.join('|').toStdString();
    EXPECT_FALSE(app->form->MainTxtBox()->text().contains(QStringLiteral("must not be read")));
    EXPECT_TRUE(app->messages.boxes.empty());
}

TEST_F(ReadInterrupted, ASecondReadAndOtherCommandsWaitForNothingAndAreIgnored) {
    readAndClick([&] {
        app->form->btn2_Click();
        app->form->button(QStringLiteral("resetbtn"))->click();
        app->form->button(QStringLiteral("speakbtn"))->click();
    });
    EXPECT_EQ(app->voice->calls, QStringList{QStringLiteral("Speak(11)")});
    EXPECT_TRUE(documentSpoken());
}

// A page whose script never yields cannot be copied: the read says so instead of speaking
// whatever the clipboard held before.
TEST_F(Reading, UnresponsivePageIsReportedNotReadStale) {
    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serve(QStringLiteral("/busy.html"),
                 "<html><body><p>Busy page</p><script>for (;;) {}</script></body></html>");
    QGuiApplication::clipboard()->setText(QStringLiteral("Stale clipboard text."));
    const QString url = server.url(QStringLiteral("/busy.html"));
    app->form->WB()->Navigate(url);
    ASSERT_TRUE(waitUntil([&] { return server.wasAsked(QStringLiteral("/busy.html")); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return app->form->WB()->LocationURL() == url; }, 20000));
    // Once its script runs, the page answers nothing more.
    ASSERT_TRUE(waitUntil([&] { return !app->form->WB()->pageAnswers(300); }, 20000));
    app->voice->calls.clear();
    app->form->btn2_Click();
    EXPECT_TRUE(app->voice->calls.isEmpty()) << app->voice->lastSpokenText.toStdString();
    ASSERT_EQ(app->messages.boxes.size(), 1u);
    EXPECT_EQ(app->messages.boxes[0].title, QStringLiteral("Read Error"));
    EXPECT_NE(app->form->MainTxtBox()->text(), QStringLiteral("Stale clipboard text."));
}

// The documents of the paths below: a kind each, with text enough for several words to be
// spoken, and the fragments the reading must hold, the last one included.
struct KindCase {
    const char* name;
    const char* file;
    QByteArray bytes;
    QStringList fragments;
};
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

QStringList paragraphs(const char* what, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("%1 paragraph %2 goes on for a few words.")
                    .arg(QLatin1String(what))
                    .arg(i);
    return list;
}

QList<KindCase> everyKind() {
    const QStringList html = paragraphs("Hypertext", 6);
    QString page = QStringLiteral("<html><body>");
    for (const QString& p : html)
        page += QStringLiteral("<p>") + p + QStringLiteral("</p>");
    page += QStringLiteral("</body></html>");
    const QStringList md = paragraphs("Markdown", 6);
    const QStringList docx = paragraphs("Word", 6);
    const QStringList epub = paragraphs("Book", 6);
    QList<QStringList> pdfPages;
    for (int p = 1; p <= 12; ++p)
        pdfPages << QStringList{QStringLiteral("Portable page %1 starts here.").arg(p),
                                QStringLiteral("Portable page %1 ends here.").arg(p)};
    return {
        {"html", "read.html", page.toUtf8(), {html.first(), html.last()}},
        {"markdown",
         "read.md",
         ("# Notes\n\n" + md.join(QStringLiteral("\n\n"))).toUtf8(),
         {md.first(), md.last()}},
        {"docx",
         "read.docx",
         vdtest::makeDocx(QStringLiteral("Report"), docx),
         {docx.first(), docx.last()}},
        {"epub",
         "read.epub",
         vdtest::makeEpub(QStringLiteral("A book"),
                          {{QStringLiteral("One"),
                            QStringLiteral("<p>") + epub.mid(0, 3).join(QStringLiteral("</p><p>")) +
                                QStringLiteral("</p>")},
                           {QStringLiteral("Two"), QStringLiteral("<p>") +
                                                       epub.mid(3).join(QStringLiteral("</p><p>")) +
                                                       QStringLiteral("</p>")}}),
         {epub.first(), epub.last()}},
        {"pdf",
         "read.pdf",
         vdtest::makePdf(pdfPages),
         {QStringLiteral("Portable page 1 starts here."),
          QStringLiteral("Portable page 12 ends here.")}},
    };
}

// The speech of a whole document's read, since `voice`'s calls were cleared: one Speak of the
// text, or, for a long document read while its viewer still makes its text, its first part
// spoken at once and the rest queued behind it (no purge).
void expectSpokenWhole(const RecordingVoice& voice, const QString& text) {
    const QStringList spoken = voice.spokenTexts.mid(voice.spokenTexts.size() - voice.calls.size());
    if (voice.calls.size() == 2)
        EXPECT_EQ(voice.calls,
                  (QStringList{QStringLiteral("Speak(11)"), QStringLiteral("Speak(9)")}));
    else
        EXPECT_EQ(voice.calls, QStringList{QStringLiteral("Speak(11)")});
    EXPECT_EQ(spoken.join(QString()), text);
}

// Presses a key as the keyboard does: to the window, which hands it to its shortcuts or to the
// widget with the focus.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Reading from every path a user takes: the document opened by typing its path into the
// address box and pressing Enter, or shown in the pane and the focus then left on the file
// list or in the pane; the read pressed with F5 or a click on "play the whole material". Each
// reads the whole document, whatever the clipboard held before, and the spoken word is marked
// in the document and moves.
class ReadFromEveryFocus : public Reading, public ::testing::WithParamInterface<KindCase> {
protected:
    pane::SpokenWordHighlight* highlight() const { return app->form->spokenWordHighlight(); }

    // The text the page shows highlighted now.
    QString highlighted() {
        auto result = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        highlight()->queryState([result, done](const QString& json) {
            *result =
                QJsonDocument::fromJson(json.toUtf8()).object().value("highlighted").toString();
            *done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return *done; }, 5000));
        return *result;
    }

    // Waits until the page marks a word, then another one.
    void expectTheHighlightMoves(const char* where) {
        QString first;
        EXPECT_TRUE(waitUntil([&] { return !(first = highlighted()).isEmpty(); }, 20000)) << where;
        EXPECT_TRUE(waitUntil(
            [&] {
                const QString now = highlighted();
                return !now.isEmpty() && now != first;
            },
            20000))
            << where << ": stays on " << first.toStdString();
    }
};

TEST_P(ReadFromEveryFocus, ReadsTheWholeDocumentAndMarksTheSpokenWord) {
    const KindCase& c = GetParam();
    const QString path = write(QString::fromLatin1(c.file), c.bytes);
    app->form->RateSldr()->setValue(10);
    app->form->activateWindow();
    QApplication::setActiveWindow(app->form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->form.get()));
    enum class Focus { AddressBox, FileList, Pane };
    const struct {
        Focus focus;
        bool key; // F5, or a click on "play the whole material"
        const char* what;
    } paths[] = {
        {Focus::AddressBox, true, "path typed, Enter, F5"},
        {Focus::AddressBox, false, "path typed, Enter, a click on play-whole"},
        {Focus::FileList, true, "focus on the file list, F5"},
        {Focus::Pane, false, "focus in the pane, a click on play-whole"},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.what);
        // What was copied before never stands in for the document.
        QGuiApplication::clipboard()->setText(QStringLiteral("Stale text from before."));
        showUrl(QStringLiteral("about:blank"));
        QComboBox* box = app->form->WB()->AddressBox();
        switch (p.focus) {
        case Focus::AddressBox:
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return box->lineEdit()->hasFocus(); }, 5000));
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), path);
            pressKey(app->form.get(), Qt::Key_Return);
            EXPECT_TRUE(box->lineEdit()->hasFocus());
            break;
        case Focus::FileList:
            app->form->WB()->Navigate(path);
            QTest::mouseClick(app->form->ListView1()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(waitUntil([&] { return app->form->ListView1()->hasFocus(); }, 5000));
            break;
        case Focus::Pane:
            show(path);
            QTest::mouseClick(app->form->WB()->Webbrowser()->focusProxy(), Qt::LeftButton, {},
                              QPoint(5, 5));
            break;
        }
        QSignalSpy started(app->voice, &speech::platform::ISpeechVoice::StartStream);
        app->voice->calls.clear();
        if (p.key)
            pressKey(app->form.get(), Qt::Key_F5);
        else
            QTest::mouseClick(app->form->button(QStringLiteral("btn2")), Qt::LeftButton);
        ASSERT_TRUE(app->messages.boxes.empty()) << app->messages.boxes[0].text.toStdString();
        const QString text = app->form->MainTxtBox()->text();
        for (const QString& fragment : c.fragments)
            EXPECT_TRUE(text.contains(fragment))
                << fragment.toStdString() << " not in " << text.toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        expectSpokenWhole(*app->voice, text);
        // The speech starts (during the read itself, or just after it).
        ASSERT_TRUE(!started.isEmpty() || started.wait(10000));
        expectTheHighlightMoves(p.what);
        app->form->button(QStringLiteral("stopbtn"))->click();
    }
}

INSTANTIATE_TEST_SUITE_P(Reading, ReadFromEveryFocus, ::testing::ValuesIn(everyKind()));

// F5 pressed as soon as the window shows the document given at start: the read waits for the
// document (a viewer's text included) and reads all of it.
class ReadRightAfterStart : public ::testing::TestWithParam<KindCase> {};

TEST_P(ReadRightAfterStart, ReadsTheWholeDocument) {
    const KindCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("Stale text from before."));
    StartedApp app({}, path);
    ASSERT_TRUE(app.loaded);
    app.voice->calls.clear();
    pressKey(app.form.get(), Qt::Key_F5);
    ASSERT_TRUE(app.messages.boxes.empty()) << app.messages.boxes[0].text.toStdString();
    const QString text = app.form->MainTxtBox()->text();
    for (const QString& fragment : c.fragments)
        EXPECT_TRUE(text.contains(fragment))
            << fragment.toStdString() << " not in " << text.toStdString();
    expectSpokenWhole(*app.voice, text);
}

INSTANTIATE_TEST_SUITE_P(Reading, ReadRightAfterStart, ::testing::ValuesIn(everyKind()));

// A web page's own copy handler does not decide what is read, nor what the read leaves on the
// clipboard: the read copies the document's selected text.
TEST_F(Reading, APagesCopyHandlerDoesNotChangeWhatIsRead) {
    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serve(QStringLiteral("/copy.html"),
                 "<html><body><p id='a'>The real words of the page.</p><script>"
                 "for (const target of [window, document, document.body])"
                 " for (const capture of [true, false])"
                 "  target.addEventListener('copy', e => {"
                 "   e.clipboardData.setData('text/plain', 'INJECTED BY THE PAGE');"
                 "   e.preventDefault(); e.stopImmediatePropagation(); }, capture);"
                 "document.oncopy = () => false;"
                 "</script></body></html>");
    showUrl(server.url(QStringLiteral("/copy.html")));
    app->form->btn2_Click();
    EXPECT_EQ(app->form->MainTxtBox()->text(), QStringLiteral("The real words of the page."));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("The real words of the page."));
    EXPECT_EQ(app->voice->lastSpokenText, QStringLiteral("The real words of the page."));

    // The selection likewise.
    selectElement(QStringLiteral("a"), QStringLiteral("The real words of the page."));
    app->voice->calls.clear();
    QGuiApplication::clipboard()->clear();
    app->form->btn3_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("The real words of the page."));
    EXPECT_EQ(app->voice->calls, QStringList{QStringLiteral("Speak(11)")});
}

} // namespace

namespace {

// The reading menu on a right click in the document: "Read from here" reads from the word
// under the pointer to the end, on a page, a text file and an XML file alike; "Read the
// selection aloud" appears only with a selection; a link adds its own commands.
const QString kSaveEntry = QStringLiteral("Save the speech as an audio file…");
const QString kArticleEntry = QStringLiteral("Read the article");

class ReadingMenu : public Reading {
protected:
    // Where a word is shown in the pane (pixels from the pane's corner): found by its text in
    // the program's own script world.
    QPoint wordInPane(const QString& word) {
        QWebEnginePage* page = app->form->WB()->Document();
        auto answer = std::make_shared<QVariant>();
        page->runJavaScript(
            QStringLiteral(
                "(function(w){ var walk = document.createTreeWalker(document.body,"
                " NodeFilter.SHOW_TEXT); var n; while ((n = walk.nextNode())) {"
                " var i = n.data.indexOf(w); if (i >= 0) { var r = document.createRange();"
                " r.setStart(n, i + 1); r.setEnd(n, i + 2); var b = r.getBoundingClientRect();"
                " return [b.left + b.width / 2, b.top + b.height / 2]; } } return null; })('%1')")
                .arg(word),
            QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) { *answer = v; });
        EXPECT_TRUE(waitUntil([&] { return answer->isValid(); }, 5000));
        const QVariantList xy = answer->toList();
        if (xy.size() != 2)
            return {};
        const qreal zoom = page->zoomFactor();
        QWidget* view = app->form->WB()->Webbrowser();
        return view->mapTo(app->form->WB(),
                           QPoint(int(xy[0].toDouble() * zoom), int(xy[1].toDouble() * zoom)));
    }
    // A right press and release at a point of the pane, as the display delivers it to the
    // document; returns the reading menu it opened, if any.
    QMenu* rightClick(const QPoint& inPane) {
        QWidget* doc = app->form->WB()->hWndBrowser();
        const QPoint at = doc->mapFrom(app->form->WB(), inPane);
        QTest::mousePress(doc, Qt::RightButton, {}, at);
        QTest::mouseRelease(doc, Qt::RightButton, {}, at);
        QMenu* menu = app->form->findChild<QMenu*>(QStringLiteral("readingMenu"));
        if (menu) {
            EXPECT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5000));
        }
        return menu;
    }
    static QStringList actions(QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        return texts;
    }
    static void choose(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                menu->close();
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no action " << text.toStdString();
    }
};

TEST_F(ReadingMenu, ReadFromHereReadsFromTheWordToTheEnd) {
    QByteArray longText;
    for (int n = 1; longText.size() < 300000; ++n)
        longText += "Line " + QByteArray::number(n) + " of the long text says something.\n";
    const struct {
        const char* file;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"page.html",
         "<html><body style='font-size:20px'><p>First words, then the gamma ray and more.</p>"
         "<p>Last line.</p></body></html>",
         QStringLiteral("gamma ray and more.\n\nLast line.")},
        {"notes.txt", "Plain first line\nsecond gamma line\nthird line\n",
         QStringLiteral("gamma line\nthird line")},
        {"data.xml", "<?xml version=\"1.0\"?>\n<root><item>alpha gamma</item></root>\n",
         QStringLiteral("gamma</item></root>")},
        {"long.txt", "Opening gamma words.\n" + longText, "gamma words.\n" + longText.trimmed()},
    };
    for (const auto& c : cases) {
        show(write(QString::fromLatin1(c.file), c.bytes));
        // A long text's viewer puts its text into the page after the page has loaded.
        const auto* page = qobject_cast<vd::pane::PanePage*>(app->form->WB()->Document());
        ASSERT_TRUE(waitUntil(
            [&] {
                return page->viewerState() == vd::pane::PanePage::ViewerState::None ||
                       page->viewerTextComplete();
            },
            10000));
        const QPoint at = wordInPane(QStringLiteral("gamma"));
        ASSERT_FALSE(at.isNull()) << c.file;
        QMenu* menu = rightClick(at);
        ASSERT_NE(menu, nullptr) << c.file;
        // Nothing selected, no link: reading from here, and saving the speech.
        EXPECT_EQ(actions(menu),
                  (QStringList{QStringLiteral("Read from here"), kArticleEntry, kSaveEntry}))
            << c.file;
        app->voice->calls.clear();
        choose(menu, QStringLiteral("Read from here"));
        ASSERT_TRUE(waitUntil([&] { return !app->voice->calls.isEmpty(); }, 10000)) << c.file;
        EXPECT_EQ(app->form->MainTxtBox()->text().trimmed(), c.expected) << c.file;
        EXPECT_EQ(app->voice->lastSpokenText.trimmed(), c.expected) << c.file;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ReadingMenu, ASelectionAndALinkAddTheirCommands) {
    show(write(QStringLiteral("link.html"),
               "<html><body style='font-size:20px'><p id='s'>Selected words.</p>"
               "<p><a href='https://example.org/next'>a gamma link</a></p></body></html>"));
    selectElement(QStringLiteral("s"), QStringLiteral("Selected words."));
    // The engine tells the program the link under the mouse.
    app->form->WB()->setStatusText(QStringLiteral("https://example.org/next"));
    QMenu* menu = rightClick(wordInPane(QStringLiteral("gamma")));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(actions(menu), (QStringList{"Read the selection aloud", "Read from here",
                                          kArticleEntry, kSaveEntry, "Copy link", "Open link"}));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    choose(menu, QStringLiteral("Copy link"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/next"));
}

// A long text selected whole with the keyboard (its viewer's own selection, which the engine does
// not report): the menu offers to read the selection, and that reads the whole text.
TEST_F(ReadingMenu, ALongTextSelectedWholeIsReadAsTheSelection) {
    QByteArray text = "Opening gamma words.\n";
    for (int n = 1; text.size() < 300000; ++n)
        text += "Line " + QByteArray::number(n) + " of the long text says something.\n";
    show(write(QStringLiteral("long.txt"), text));
    const auto* page = qobject_cast<vd::pane::PanePage*>(app->form->WB()->Document());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->viewerTextComplete(); }, 10000));
    const QPoint at = wordInPane(QStringLiteral("gamma"));
    ASSERT_FALSE(at.isNull());
    QWidget* doc = app->form->WB()->hWndBrowser();
    ASSERT_NE(doc, nullptr);
    doc->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return doc->hasFocus(); }, 5000));
    pressKey(app->form.get(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return app->form->WB()->hasSelection(); }, 5000));
    QMenu* menu = rightClick(at);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(actions(menu), (QStringList{"Read the selection aloud", "Read from here",
                                          kArticleEntry, kSaveEntry}));
    app->voice->calls.clear();
    choose(menu, QStringLiteral("Read the selection aloud"));
    ASSERT_TRUE(waitUntil([&] { return !app->voice->calls.isEmpty(); }, 10000));
    EXPECT_EQ(app->form->MainTxtBox()->text(), QString::fromLatin1(text.chopped(1)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shift and the right button give the engine's own menu, not the reading menu.
TEST_F(ReadingMenu, ShiftAndTheRightButtonGiveTheEnginesMenu) {
    show(write(QStringLiteral("shift.html"),
               "<html><body style='font-size:20px'><p>Some gamma words.</p></body></html>"));
    QWidget* doc = app->form->WB()->hWndBrowser();
    const QPoint at = doc->mapFrom(app->form->WB(), wordInPane(QStringLiteral("gamma")));
    QTest::mousePress(doc, Qt::RightButton, Qt::ShiftModifier, at);
    QTest::mouseRelease(doc, Qt::RightButton, Qt::ShiftModifier, at);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QMenu* m : app->form->findChildren<QMenu*>())
                if (m->isVisible())
                    menu = m;
            return menu != nullptr;
        },
        10000));
    EXPECT_NE(menu->objectName(), QStringLiteral("readingMenu"));
    EXPECT_FALSE(actions(menu).contains(QStringLiteral("Read from here")));
    menu->close();
}

// The menu from the keyboard alone: the Menu key and Shift+F10 in the document open it at the
// selection, once, and its commands read as after a right click.
TEST_F(ReadingMenu, TheKeyboardOpensItAtTheSelection) {
    show(write(QStringLiteral("keys.html"), "<html><body style='font-size:20px'><p>First words.</p>"
                                            "<p id='s'>Selected words.</p></body></html>"));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        selectElement(QStringLiteral("s"), QStringLiteral("Selected words."));
        QWidget* doc = app->form->WB()->hWndBrowser();
        ASSERT_NE(doc, nullptr);
        doc->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return doc->hasFocus(); }, 5000));
        pressKey(app->form.get(), k.key, k.modifiers);
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                menu = app->form->findChild<QMenu*>(QStringLiteral("readingMenu"));
                return menu && menu->isVisible();
            },
            10000))
            << k.key;
        EXPECT_EQ(app->form->findChildren<QMenu*>(QStringLiteral("readingMenu")).size(), 1);
        EXPECT_EQ(actions(menu), (QStringList{"Read the selection aloud", "Read from here",
                                              kArticleEntry, kSaveEntry}));
        // Near the selection, not wherever the pointer is.
        const QRect pane(app->form->WB()->mapToGlobal(QPoint(0, 0)), app->form->WB()->size());
        EXPECT_TRUE(pane.contains(menu->geometry().topLeft())) << k.key;
        app->voice->calls.clear();
        choose(menu, QStringLiteral("Read the selection aloud"));
        ASSERT_TRUE(waitUntil([&] { return !app->voice->calls.isEmpty(); }, 10000)) << k.key;
        EXPECT_EQ(app->voice->lastSpokenText.trimmed(), QStringLiteral("Selected words."));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Read the article, by Ctrl+F5 and from the reading menu: a news page's article is read and
// followed without the page's menus and footer, while F5 still reads all of the page. A page
// with no article says so and reads nothing.
TEST_F(ReadingMenu, ReadTheArticleReadsThePagesMainTextAlone) {
    show(write(QStringLiteral("news.html"), vdtest::articlePage().toUtf8()));
    const auto expectArticle = [&](const char* how) {
        ASSERT_TRUE(waitUntil([&] { return !app->voice->calls.isEmpty(); }, 10000)) << how;
        ASSERT_TRUE(app->messages.boxes.empty()) << app->messages.boxes[0].text.toStdString();
        const QString text = app->form->MainTxtBox()->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Rivers in winter\nThe northern rivers")))
            << how << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2. The Yenisei"))) << how;
        EXPECT_FALSE(text.contains(QStringLiteral("Search the site"))) << how;
        EXPECT_FALSE(text.contains(QStringLiteral("Copyright"))) << how;
        EXPECT_EQ(app->voice->lastSpokenText, text) << how;
        app->form->button(QStringLiteral("stopbtn"))->click();
    };
    app->voice->calls.clear();
    pressKey(app->form.get(), Qt::Key_F5, Qt::ControlModifier);
    expectArticle("Ctrl+F5");

    app->voice->calls.clear();
    QMenu* menu = rightClick(wordInPane(QStringLiteral("northern")));
    ASSERT_NE(menu, nullptr);
    choose(menu, kArticleEntry);
    expectArticle("the reading menu");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    app->voice->calls.clear();
    pressKey(app->form.get(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return !app->voice->calls.isEmpty(); }, 10000));
    EXPECT_TRUE(app->form->MainTxtBox()->text().contains(QStringLiteral("Search the site")));
    app->form->button(QStringLiteral("stopbtn"))->click();

    show(write(QStringLiteral("empty.html"), "<html><body><img alt=''></body></html>"));
    app->voice->calls.clear();
    pressKey(app->form.get(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_EQ(app->messages.boxes.size(), 1u);
    EXPECT_TRUE(app->messages.boxes[0].text.contains(QStringLiteral("No article was found")))
        << app->messages.boxes[0].text.toStdString();
    EXPECT_TRUE(app->voice->calls.isEmpty());
}

} // namespace

namespace {

// A document without text (a picture, or the page saying a file cannot be shown) is never
// read aloud: the user is told why, and the text box keeps what it held.
TEST_F(Reading, ADocumentWithoutTextSaysSoInsteadOfReading) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(png));
    const QString doc = write(QStringLiteral("report.doc"), QByteArray("\xd0\xcf\x11\xe0", 4));
    const QString broken = write(QStringLiteral("broken.pdf"), QByteArray("%PDF-1.4 nothing"));
    const QString blank = write(QStringLiteral("blank.pdf"), vdtest::makePdf(QStringList{}));
    for (const QString& path : {png, doc, broken, blank}) {
        QWebEnginePage* page = app->form->WB()->Document();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        app->form->WB()->Navigate(path);
        ASSERT_TRUE(waitUntil([&] { return app->form->WB()->showsNoText(); }, 20000))
            << path.toStdString();
        const QString before = app->form->MainTxtBox()->text();
        app->voice->calls.clear();
        app->messages.boxes.clear();
        app->form->btn2_Click();
        ASSERT_EQ(app->messages.boxes.size(), 1u) << path.toStdString();
        EXPECT_EQ(app->messages.boxes[0].title, QStringLiteral("Read Error"));
        EXPECT_TRUE(app->messages.boxes[0].text.contains(QStringLiteral("no text to read")));
        EXPECT_TRUE(app->voice->calls.isEmpty()) << path.toStdString();
        EXPECT_EQ(app->form->MainTxtBox()->text(), before);
    }
    // A document with text is read again as usual.
    show(write(QStringLiteral("text.txt"), "Words again.\n"));
    EXPECT_FALSE(app->form->WB()->showsNoText());
}

// The word being spoken, highlighted in the pane's document: "play the whole material" on real
// documents with the real voice; at word events along the whole reading the text highlighted in
// the document is the text box's selection; the end of the speech and a stop remove it; text
// that did not come from the pane highlights nothing.
class FollowAlong : public Reading {
protected:
    void SetUp() override {
        Reading::SetUp();
        // The fastest rate: a long reading in a few seconds.
        app->form->RateSldr()->setValue(10);
    }

    pane::SpokenWordHighlight* highlight() const { return app->form->spokenWordHighlight(); }

    // Asks the page for the highlight's state; `answer` gets it when it comes.
    void askState(std::function<void(const QJsonObject&)> answer) {
        highlight()->queryState([answer](const QString& json) {
            answer(QJsonDocument::fromJson(json.toUtf8()).object());
        });
    }

    QJsonObject state() {
        auto result = std::make_shared<QJsonObject>();
        auto done = std::make_shared<bool>(false);
        askState([result, done](const QJsonObject& s) {
            *result = s;
            *done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return *done; }, 5000));
        return *result;
    }

    static QString squeezed(QString s) {
        static const QRegularExpression space(QStringLiteral("\\s+"));
        return s.remove(space).toLower();
    }
};

TEST_F(FollowAlong, TheHighlightedWordIsTheOneBeingSpoken) {
    // Several screens of a page, with few words on each.
    QString html = QStringLiteral("<html><head><style>p{margin-bottom:400px}</style></head><body>"
                                  "<h1>A page of several screens</h1>");
    for (int i = 1; i <= 12; ++i)
        html += QStringLiteral("<p>Paragraph %1 says <b>something</b>,\n  then ends.</p>").arg(i);
    html += QStringLiteral("<p>The very last words.</p></body></html>");
    QString plain;
    for (int i = 1; i <= 15; ++i)
        plain += QStringLiteral("Line %1 of the text file.\n").arg(i);
    QList<QStringList> pages;
    for (int p = 1; p <= 3; ++p)
        pages << QStringList{QStringLiteral("Page %1 of the portable document.").arg(p),
                             QStringLiteral("It ends on page %1.").arg(p)};
    // Japanese with English inside: two voices, Japanese words from the dictionary.
    QString japanese = QStringLiteral("<html lang=\"ja\"><body>");
    for (int i = 1; i <= 5; ++i)
        japanese += QStringLiteral("<p>これは日本語の文章です。This sentence is English. "
                                   "またにほんごで話します。</p>");
    japanese += QStringLiteral("</body></html>");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"several.html", html.toUtf8()},
        {"japanese.html", japanese.toUtf8()},
        {"plain.txt", plain.toUtf8()},
        {"portable.pdf", vdtest::makePdf(pages)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(write(QString::fromLatin1(c.name), c.bytes));

        // At every third word event: the text box's selection, and then what the page shows.
        // A word that arrives before the page has mapped that far is shown once the map reaches
        // it; such a sample says so and is not compared.
        struct Sample {
            QString spoken;
            QString shown;
            bool answered = false;
            bool waitingForMap = false;
        };
        auto samples = std::make_shared<std::vector<Sample>>();
        int words = 0;
        const auto connection = QObject::connect(
            app->voice, &speech::platform::ISpeechVoice::Word, app->form.get(),
            [&, samples](int, qint64, int, int) {
                if (words++ % 3 != 0)
                    return;
                samples->push_back({app->form->MainTxtBox()->selectedText(), {}, false});
                const std::size_t n = samples->size() - 1;
                askState([samples, n](const QJsonObject& s) {
                    (*samples)[n].shown = s.value("highlighted").toString();
                    (*samples)[n].waitingForMap = s.value("pending").toBool();
                    (*samples)[n].answered = true;
                });
            });
        QSignalSpy ended(app->voice, &speech::platform::ISpeechVoice::EndStream);
        app->form->btn2_Click();
        ASSERT_TRUE(highlight()->active());
        ASSERT_TRUE(ended.wait(120000));
        QObject::disconnect(connection);
        ASSERT_TRUE(waitUntil(
            [&] {
                return std::all_of(samples->begin(), samples->end(),
                                   [](const Sample& s) { return s.answered; });
            },
            10000));
        ASSERT_GT(samples->size(), 10u);
        // Only the first words can wait for the map: it is built long before the speech ends.
        std::size_t first = 0;
        while (first < samples->size() && (*samples)[first].waitingForMap)
            ++first;
        EXPECT_LE(first, 2u);
        int matched = 0;
        for (std::size_t n = first; n < samples->size(); ++n) {
            const Sample& s = (*samples)[n];
            EXPECT_FALSE(s.waitingForMap) << "sample " << n;
            EXPECT_EQ(squeezed(s.shown), squeezed(s.spoken)) << "sample " << n;
            matched += squeezed(s.shown) == squeezed(s.spoken);
        }
        EXPECT_EQ(matched, int(samples->size() - first));
        // The end of the speech removes it.
        EXPECT_FALSE(highlight()->active());
        EXPECT_EQ(state().value("id").toInt(), 0);
    }
}

// A PDF of `count` pages of two short sentences each ("Page 3 opens." "It closes on page 3.").
QByteArray longPdf(int count) {
    QList<QStringList> pages;
    for (int p = 1; p <= count; ++p)
        pages << QStringList{QStringLiteral("Page %1 opens.").arg(p),
                             QStringLiteral("It closes on page %1.").arg(p)};
    return vdtest::makePdf(pages);
}

// A long PDF read whole as soon as it opens: its first pages are spoken while the viewer still
// makes the text of the rest, and the rest follows that speech (queued behind it, not purged);
// the text box ends holding the whole copy, and the words of both parts are marked at their
// places in the text box and in the document.
TEST_F(FollowAlong, ALongPdfIsSpokenWhileItsTextIsMade) {
    const QString path = write(QStringLiteral("long.pdf"), longPdf(120));
    auto* page = qobject_cast<pane::PanePage*>(app->form->WB()->Document());
    ASSERT_TRUE(page);
    struct Spoken {
        QString text;
        int flags;
        bool textComplete;
    };
    std::vector<Spoken> spoken;
    app->voice->refuseSpeak = [&](const QString& text, int flags) {
        if (!text.isEmpty())
            spoken.push_back({text, flags, page->viewerTextComplete()});
    };
    struct Sample {
        int stream;
        QString spoken, shown;
        bool answered = false;
        bool waitingForMap = false;
    };
    auto samples = std::make_shared<std::vector<Sample>>();
    const auto connection = QObject::connect(
        app->voice, &speech::platform::ISpeechVoice::Word, app->form.get(),
        [&, samples](int stream, qint64, int, int) {
            samples->push_back({stream, app->form->MainTxtBox()->selectedText(), {}});
            const std::size_t n = samples->size() - 1;
            askState([samples, n](const QJsonObject& s) {
                (*samples)[n].shown = s.value("highlighted").toString();
                (*samples)[n].waitingForMap = s.value("pending").toBool();
                (*samples)[n].answered = true;
            });
        });

    show(path);
    pressKey(app->form.get(), Qt::Key_F5); // returns once the read has the whole text
    const QString whole = app->form->MainTxtBox()->text();
    ASSERT_TRUE(whole.endsWith(QStringLiteral("It closes on page 120.")))
        << whole.right(200).toStdString() << " / " << spoken.size();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
    ASSERT_EQ(spoken.size(), 2u);
    const QString first = spoken[0].text;
    EXPECT_FALSE(spoken[0].textComplete);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Page 1 opens.")));
    EXPECT_TRUE(first.trimmed().endsWith(u'.')) << first.toStdString();
    EXPECT_TRUE(whole.startsWith(first));
    EXPECT_EQ(spoken[1].text, whole.mid(first.size()));
    EXPECT_EQ(spoken[1].flags,
              speech::kDefaultSpeakFlags & ~speech::platform::SVSFPurgeBeforeSpeak);

    // The speech goes on into the rest: a few of its words are spoken and marked.
    const int firstStream = app->form->playback()->lastStream() - 1;
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::count_if(samples->begin(), samples->end(),
                                 [&](const Sample& s) { return s.stream > firstStream; }) >= 3;
        },
        120000));
    QObject::disconnect(connection);
    EXPECT_TRUE(app->form->playback()->Speaking());
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(samples->begin(), samples->end(),
                               [](const Sample& s) { return s.answered; });
        },
        10000));
    int markedFirst = 0, markedRest = 0;
    for (const Sample& s : *samples) {
        EXPECT_TRUE(whole.contains(s.spoken)) << s.spoken.toStdString();
        if (s.waitingForMap || s.shown.isEmpty())
            continue;
        EXPECT_EQ(squeezed(s.shown), squeezed(s.spoken)) << "stream " << s.stream;
        (s.stream == firstStream ? markedFirst : markedRest) +=
            squeezed(s.shown) == squeezed(s.spoken);
    }
    EXPECT_GT(markedFirst, 0);
    EXPECT_GT(markedRest, 0);
}

// The pause command (F7) given while a long PDF's first part is spoken works as in any read
// (the first press after a play resumes, the second pauses): the rest is queued behind the
// paused speech, and F7 again goes on with both.
TEST_F(FollowAlong, ALongPdfsFirstPartPausesLikeAnySpeech) {
    const QString path = write(QStringLiteral("long.pdf"), longPdf(120));
    auto* page = qobject_cast<pane::PanePage*>(app->form->WB()->Document());
    ASSERT_TRUE(page);
    bool pausedEarly = false;
    app->voice->refuseSpeak = [&](const QString& text, int) {
        if (text.isEmpty() || page->viewerTextComplete() || pausedEarly)
            return;
        pausedEarly = true;
        // Pressed once the first part is being spoken, while the read still waits.
        QTimer::singleShot(0, app->form.get(), [&] {
            pressKey(app->form.get(), Qt::Key_F7);
            pressKey(app->form.get(), Qt::Key_F7);
        });
    };
    show(path);
    app->voice->calls.clear();
    pressKey(app->form.get(), Qt::Key_F5);
    ASSERT_TRUE(pausedEarly);
    EXPECT_EQ(app->voice->calls,
              (QStringList{QStringLiteral("Speak(11)"), QStringLiteral("Resume"),
                           QStringLiteral("Pause"), QStringLiteral("Speak(9)")}));
    EXPECT_TRUE(app->form->playback()->Speaking());
    EXPECT_TRUE(app->form->playback()->Paused());
    const int rest = app->form->playback()->lastStream();
    QSignalSpy words(app->voice, &speech::platform::ISpeechVoice::Word);
    pressKey(app->form.get(), Qt::Key_F7);
    EXPECT_FALSE(app->form->playback()->Paused());
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::any_of(words.begin(), words.end(),
                               [&](const QList<QVariant>& w) { return w[0].toInt() == rest; });
        },
        120000));
    EXPECT_GE(app->form->playback()->spokenPosition(), int(app->voice->spokenTexts.at(0).size()));
}

TEST_F(FollowAlong, StopRemovesTheHighlightAndOtherTextHighlightsNothing) {
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= 80; ++i)
        html += QStringLiteral("<p>Sentence number %1 goes on for a while.</p>").arg(i);
    show(write(QStringLiteral("long.html"), (html + QStringLiteral("</body></html>")).toUtf8()));

    QSignalSpy words(app->voice, &speech::platform::ISpeechVoice::Word);
    app->form->btn2_Click();
    ASSERT_TRUE(waitUntil([&] { return words.count() > 5; }, 20000));
    ASSERT_TRUE(
        waitUntil([&] { return !state().value("highlighted").toString().isEmpty(); }, 5000));
    app->form->stopbtn_Click();
    EXPECT_FALSE(highlight()->active());
    EXPECT_EQ(state().value("id").toInt(), 0);

    // Text dropped on the monitor is spoken without a highlight in the pane.
    words.clear();
    QSignalSpy ended(app->voice, &speech::platform::ISpeechVoice::EndStream);
    app->form->monitorTextDropped(QStringLiteral("Sentence number 1 goes on for a while."));
    ASSERT_TRUE(waitUntil([&] { return words.count() > 3; }, 20000));
    EXPECT_FALSE(highlight()->active());
    EXPECT_EQ(state().value("highlighted").toString(), QString());
    ASSERT_TRUE(ended.wait(30000));
}

} // namespace

namespace {

// Saving the speech: the text play would speak (the document, taken as play the whole material
// takes it, or the text last read aloud) goes into an audio file with the voice's settings, in
// the background, with subtitles; cancel and failure leave no file.
class SaveSpeech : public ReadingMenu {
protected:
    using Choice = speech::SaveSpeechDialog::Choice;
    using Outcome = speech::platform::SpeechToFile::Outcome;

    // Saves and waits (bounded) for the end of the write.
    Outcome save(const Choice& choice) {
        if (!app->form->saveSpeechAs(choice)) {
            ADD_FAILURE() << "nothing was saved";
            return Outcome::Failed;
        }
        return waitForSave();
    }
    Outcome waitForSave() {
        QSignalSpy done(app->form->speechFile(), &speech::platform::SpeechToFile::finished);
        EXPECT_TRUE(done.wait(60000));
        return done.isEmpty() ? Outcome::Failed : done.first().first().value<Outcome>();
    }
    // Fills in the save dialog once it shows, then presses Save.
    void answerSaveDialog(const QString& file, int subtitles) {
        QTimer::singleShot(0, [file, subtitles] {
            ASSERT_TRUE(waitUntil(
                [] {
                    return qobject_cast<speech::SaveSpeechDialog*>(
                        QApplication::activeModalWidget());
                },
                10000));
            auto* dialog =
                qobject_cast<speech::SaveSpeechDialog*>(QApplication::activeModalWidget());
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileEdit"));
            edit->clear();
            // Typed as a keyboard layout of the letters would type them.
            for (const QChar c : file) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit, &press);
            }
            dialog->findChild<QComboBox*>(QStringLiteral("subtitlesBox"))
                ->setCurrentIndex(subtitles);
            dialog->accept();
        });
    }
    QStringList filesIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    static qint64 lengthUSecs(const QString& path) {
        SF_INFO info{};
        SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!f)
            return -1;
        sf_close(f);
        return info.frames * 1000000 / info.samplerate;
    }
};

TEST_F(SaveSpeech, CtrlSSavesTheDocumentAsPlayWouldSpeakItWithSubtitles) {
    show(write(QStringLiteral("letter.html"),
               "<html><head><meta charset='utf-8'><title>Letter</title></head><body>"
               "<h1>Dear friend</h1><p>Привет из Варедиды.</p><p>Goodbye now!</p></body></html>"));
    QTemporaryDir out;
    // A name typed in Cyrillic, without the type's ending: it gets the chosen type's.
    answerSaveDialog(out.filePath(QStringLiteral("письмо")), 1);
    app->voice->calls.clear();
    QTest::keyClick(app->form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_NE(app->form->speechFile(), nullptr);
    ASSERT_TRUE(app->form->speechFile()->isRunning());
    ASSERT_EQ(waitForSave(), Outcome::Written)
        << app->form->speechFile()->errorString().toStdString();
    EXPECT_EQ(filesIn(out.path()),
              (QStringList{QStringLiteral("письмо.mp3"), QStringLiteral("письмо.srt")}));
    EXPECT_GT(lengthUSecs(out.filePath(QStringLiteral("письмо.mp3"))), 2000000);
    QFile srt(out.filePath(QStringLiteral("письмо.srt")));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString& block :
         QString::fromUtf8(srt.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        lines << block.section(QLatin1Char('\n'), 2);
    // The text the clipboard got from select-all and copy, as play the whole material takes it.
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Dear friend"), QStringLiteral("Привет из Варедиды."),
                           QStringLiteral("Goodbye now!")}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Dear friend\nПривет из Варедиды.\n\nGoodbye now!"));
    // Nothing was spoken aloud.
    EXPECT_FALSE(app->voice->calls.join(QLatin1Char(' ')).contains(QLatin1String("Speak(11)")));
    EXPECT_TRUE(app->messages.boxes.empty());
}

TEST_F(SaveSpeech, TheTextLastReadIsSavedWithTheVoicesRateAndVolume) {
    QTemporaryDir out;
    app->form->setMainText(QStringLiteral("The text box holds these words, spoken at a rate."));
    const auto saveAs = [&](const QString& name) {
        return save({speech::SaveSpeechDialog::Source::TextBox,
                     out.filePath(name),
                     speech::platform::AudioFileFormat::Wav,
                     std::nullopt,
                     {}});
    };
    ASSERT_EQ(saveAs(QStringLiteral("normal.wav")), Outcome::Written);
    app->form->setRateValue(8);
    app->form->RateSldr()->stepTo(8);
    ASSERT_EQ(app->form->Voice()->Rate(), 8);
    ASSERT_EQ(saveAs(QStringLiteral("fast.wav")), Outcome::Written);
    const qint64 normal = lengthUSecs(out.filePath(QStringLiteral("normal.wav")));
    const qint64 fast = lengthUSecs(out.filePath(QStringLiteral("fast.wav")));
    EXPECT_GT(normal, 1500000);
    EXPECT_LT(fast, normal * 2 / 3);
}

TEST_F(SaveSpeech, CancelAndFailureLeaveNoFileAndTheMenuOffersTheSave) {
    QTemporaryDir out;
    QString longText;
    for (int i = 0; i < 3000; ++i)
        longText += QStringLiteral("Sentence %1 of a long text to save. ").arg(i);
    app->form->setMainText(longText);
    ASSERT_TRUE(app->form->saveSpeechAs(
        {speech::SaveSpeechDialog::Source::TextBox, out.filePath(QStringLiteral("long.ogg")),
         speech::platform::AudioFileFormat::OggVorbis, speech::platform::SubtitleFormat::Lrc,
         out.filePath(QStringLiteral("long.lrc"))}));
    // The progress dialog shows for a long text; its Cancel stops the write.
    QProgressDialog* progress = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            progress = app->form->findChild<QProgressDialog*>(QStringLiteral("saveProgress"));
            return progress && progress->isVisible();
        },
        10000));
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(waitForSave(), Outcome::Cancelled);
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
    EXPECT_TRUE(app->messages.boxes.empty());

    // A folder nobody may write: the user is told, nothing is written.
    app->form->setMainText(QStringLiteral("Short."));
    EXPECT_FALSE(app->form->saveSpeechAs({speech::SaveSpeechDialog::Source::TextBox,
                                          QStringLiteral("/proc/varedida.wav"),
                                          speech::platform::AudioFileFormat::Wav,
                                          std::nullopt,
                                          {}}));
    ASSERT_EQ(app->messages.boxes.size(), 1u);
    EXPECT_EQ(app->messages.boxes[0].title, QStringLiteral("Save Error"));
    EXPECT_TRUE(app->messages.boxes[0].text.contains(QLatin1String("Cannot write")));

    // The reading menu's entry opens the save dialog.
    show(write(QStringLiteral("page.html"), "<html><body><p>Some gamma words.</p></body></html>"));
    QMenu* menu = rightClick(wordInPane(QStringLiteral("gamma")));
    ASSERT_NE(menu, nullptr);
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 10000);
        if (auto* d = qobject_cast<speech::SaveSpeechDialog*>(QApplication::activeModalWidget())) {
            dialogShown =
                d->findChild<QRadioButton*>(QStringLiteral("documentSource"))->isChecked();
            d->reject();
        }
    });
    choose(menu, kSaveEntry);
    EXPECT_TRUE(dialogShown);
}

} // namespace
