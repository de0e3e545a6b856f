// The pane's viewers of PDF, Word (DOCX), EPUB and RTF documents, on the real engine with the
// real libraries from the data folder: each shows its document as text in the page, select-all
// and copy take that text in reading order, a selection is copied like any page's, and bad
// documents give a clear message (and count as having no text) rather than a hang.
#include "LocalListeners.h"
#include "PaneFixture.h"
#include "TestDocuments.h"
#include "common/WaitFor.h"
#include "pane/DocumentScheme.h"
#include "pane/PanePage.h"
#include "pane/PaneRead.h"

#include <QApplication>
#include <QClipboard>
#include <QStringEncoder>
#include <QTest>
#include <QWebEngineFindTextResult>
#include <QWebEngineScript>
#include <QWebEngineView>

using namespace vd::pane;
using vdtest::kLoadTimeoutMs;

namespace {

class ViewerTest : public vdtest::PaneTest {
protected:
    PanePage* page() const { return qobject_cast<PanePage*>(pane_->Document()); }

    // Opens `name` (written with `content`) in the pane and waits for its viewer to settle.
    PanePage::ViewerState open(const QString& name, const QByteArray& content) {
        const QString path = writeFile(name, content);
        pane_->Navigate(path);
        EXPECT_TRUE(waitNewDocument(fileUrl(path)));
        EXPECT_TRUE(vd::waitUntil(
            [&] {
                const auto s = page()->viewerState();
                return s != PanePage::ViewerState::None && s != PanePage::ViewerState::Loading;
            },
            kLoadTimeoutMs));
        return page()->viewerState();
    }

    // The viewer's message to the user (empty when it shows none).
    QString message() {
        return ask(QStringLiteral("(function(){ var m = document.querySelector('.viewer-message');"
                                  " return m && !m.hidden ? m.innerText : ''; })()"))
            .toString();
    }

    // Answers the viewer's password question with `password` (or gives up, when null).
    void answerPassword(const QString& password) {
        ask(password.isNull()
                ? QStringLiteral("document.querySelector('.viewer-message button[type=button]')"
                                 ".click()")
                : QStringLiteral("(function(){ var f = document.querySelector('.viewer-message "
                                 "form'); f.querySelector('input').value = '%1';"
                                 " f.requestSubmit(); })()")
                      .arg(password));
    }

    QString copyWhole() {
        QApplication::clipboard()->clear();
        EXPECT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument, 20000));
        return QApplication::clipboard()->text();
    }

    // The words of `text` (letters and digits), to compare texts whose spacing differs.
    static QStringList words(const QString& text) {
        static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
        return text.split(separators, Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(ViewerTest, APdfShowsItsTextInPageOrderAndCopiesItWhole) {
    QList<QStringList> pages;
    for (int p = 1; p <= 3; ++p)
        pages << QStringList{QStringLiteral("Page %1 begins here.").arg(p),
                             QStringLiteral("Second line of page %1.").arg(p)};
    ASSERT_EQ(open(QStringLiteral("three pages.pdf"), vdtest::makePdf(pages)),
              PanePage::ViewerState::Ready)
        << message().toStdString();
    EXPECT_EQ(pane_->LocationURL(), fileUrl(dir_.filePath(QStringLiteral("three pages.pdf"))));
    EXPECT_FALSE(pane_->showsNoText());

    const QString text = copyWhole();
    EXPECT_EQ(words(text), words(QStringLiteral("Page 1 begins here. Second line of page 1. "
                                                "Page 2 begins here. Second line of page 2. "
                                                "Page 3 begins here. Second line of page 3.")))
        << text.toStdString();
    // Nothing of the viewer's own controls.
    EXPECT_FALSE(text.contains(QStringLiteral("Zoom"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("of 3"))) << text.toStdString();
}

// A protected PDF asks for its password in the page; a wrong one says so and asks again; the
// right one shows the document; giving up leaves a message and no text to read.
TEST_F(ViewerTest, AProtectedPdfAsksForItsPassword) {
    const QByteArray pdf =
        vdtest::makePdf({{QStringLiteral("Behind the door.")}}, QByteArrayLiteral("lettuce"));
    ASSERT_EQ(open(QStringLiteral("locked.pdf"), pdf), PanePage::ViewerState::Password)
        << message().toStdString();
    EXPECT_TRUE(pane_->showsNoText());
    EXPECT_TRUE(message().contains(QStringLiteral("password"))) << message().toStdString();

    answerPassword(QStringLiteral("cabbage"));
    ASSERT_TRUE(vd::waitUntil(
        [&] { return message().contains(QStringLiteral("The password is wrong")); }, 10000))
        << message().toStdString();
    EXPECT_EQ(page()->viewerState(), PanePage::ViewerState::Password);

    answerPassword(QStringLiteral("lettuce"));
    ASSERT_TRUE(vd::waitUntil([&] { return page()->viewerState() == PanePage::ViewerState::Ready; },
                              10000));
    EXPECT_FALSE(pane_->showsNoText());
    EXPECT_EQ(words(copyWhole()), words(QStringLiteral("Behind the door.")));

    // Opened again, and this time the user gives up.
    pane_->Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(waitNewDocument(QStringLiteral("about:blank")));
    ASSERT_EQ(open(QStringLiteral("locked.pdf"), pdf), PanePage::ViewerState::Password);
    answerPassword(QString());
    ASSERT_TRUE(vd::waitUntil(
        [&] { return page()->viewerState() == PanePage::ViewerState::Failed; }, 10000));
    EXPECT_TRUE(pane_->showsNoText());
    EXPECT_TRUE(message().contains(QStringLiteral("not opened"))) << message().toStdString();
}

// A selection in a PDF's text is copied like a selection in any page.
TEST_F(ViewerTest, ASelectionInAPdfIsCopied) {
    ASSERT_EQ(open(QStringLiteral("two.pdf"),
                   vdtest::makePdf({{QStringLiteral("First page words.")},
                                    {QStringLiteral("Only these words please."),
                                     QStringLiteral("Not this line.")}})),
              PanePage::ViewerState::Ready);
    ASSERT_TRUE(vd::waitUntil([&] { return page()->viewerTextComplete(); }, 10000));
    // The first line of the second page, as a user's drag would select it.
    ask(QStringLiteral("(function(){ var span = document.querySelector("
                       "'.pdf-page[data-page=\"2\"] .textLayer span');"
                       " var r = document.createRange(); r.selectNodeContents(span);"
                       " var s = getSelection(); s.removeAllRanges(); s.addRange(r); })()"));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::Selection));
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(),
              QStringLiteral("Only these words please."));
}

// A typeset manual's copy reads as its text: the running head and the page numbers of every
// page are left out (the title that is also the running head stays), words broken at a line's
// end are whole again (a compound keeps its hyphen), a footnote marker is apart from its word and
// the leader dots of the contents are gone. A selection across the pages reads the same way.
TEST_F(ViewerTest, APdfReadsWithoutItsPageFurniture) {
    const QString head = QStringLiteral("Programming with libfoo");
    ASSERT_EQ(open(QStringLiteral("manual.pdf"), vdtest::makeManualPdf()),
              PanePage::ViewerState::Ready)
        << message().toStdString();
    ASSERT_TRUE(vd::waitUntil([&] { return page()->viewerTextComplete(); }, 10000));

    const QString text = copyWhole();
    const std::string shown = text.toStdString();
    EXPECT_EQ(text.count(head), 1) << shown;
    // Text that repeats at the same place is furniture only when set apart from the text.
    EXPECT_EQ(text.count(QStringLiteral("BZ_PARAM_ERROR")), 3) << shown;
    EXPECT_TRUE(text.startsWith(head)) << shown;
    static const QRegularExpression numberLine(QStringLiteral("(^|\n)\\s*\\d+\\s*(\n|$)"));
    EXPECT_FALSE(text.contains(numberLine)) << shown;
    for (const char* expected : {"Introduction 2", "Usage 3", "which are applicable to programs",
                                 "every environment.", "a well-known rule: the well-known",
                                 "powers 1\nand", "goes on here.\nBZ_PARAM_ERROR\nNumbers"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << shown;
    EXPECT_FALSE(text.contains(QStringLiteral(". ."))) << shown;
    EXPECT_FALSE(text.contains(QStringLiteral("..."))) << shown;

    // From "First words" on page 1 to "It follows" on page 2, as a drag would select it.
    ask(QStringLiteral(
        "(function(){ function span(page, words) { return Array.from(document.querySelectorAll("
        "'.pdf-page[data-page=\"' + page + '\"] .textLayer span')).find("
        "s => s.textContent.startsWith(words)); }"
        " var r = document.createRange(); r.setStart(span(1, 'First words').firstChild, 6);"
        " r.setEnd(span(2, 'ment.').firstChild, 5);"
        " var s = getSelection(); s.removeAllRanges(); s.addRange(r); })()"));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::Selection));
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("words of the\nmanual, which are applicable to programs that use "
                             "the library, in every environment."));
}

// A maths font embedded without a map of its codes to characters reads as the symbols the font
// itself names its glyphs for (by its Unicode cmap or by the glyphs' names), not as the letters or
// control characters of its codes; a glyph the font leaves unnamed is not read.
TEST_F(ViewerTest, APdfsMathsReadsAsTheSymbolsItsFontNames) {
    ASSERT_EQ(open(QStringLiteral("maths.pdf"), vdtest::makeSymbolFontPdf()),
              PanePage::ViewerState::Ready)
        << message().toStdString();
    ASSERT_TRUE(vd::waitUntil([&] { return page()->viewerTextComplete(); }, 10000));

    const QString text = copyWhole();
    const std::string shown = text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("∑∫∞")), 2) << shown;
    EXPECT_TRUE(text.contains(QStringLiteral("Sum of the series:"))) << shown;
    EXPECT_TRUE(text.contains(QStringLiteral("Again, in a CID font:"))) << shown;
    for (const QChar c : text)
        EXPECT_TRUE(c == u'\n' || (c.isPrint() && !QStringLiteral("!\"#$").contains(c)))
            << "U+" << QString::number(c.unicode(), 16).toStdString() << " in " << shown;
    // What a screen reader finds in the page: the text layer, without the unnamed glyph either.
    EXPECT_EQ(ask(QStringLiteral("document.querySelector('.textLayer').textContent")).toString(),
              QStringLiteral("Sum of the series: ∑∫∞Again, in a CID font: ∑∫∞"));
}

// A Word document shows its heading, paragraphs, table and links as a page, in order; a link
// that would run script keeps its text and loses its target.
TEST_F(ViewerTest, AWordDocumentShowsItsTextInOrder) {
    ASSERT_EQ(open(QStringLiteral("letter.docx"),
                   vdtest::makeDocx(QStringLiteral("Письмо о погоде"),
                                    {QStringLiteral("First paragraph, plain."),
                                     QStringLiteral("Second paragraph: 日本語 too.")},
                                    {QStringLiteral("cell one"), QStringLiteral("cell two")},
                                    QStringLiteral("a sly link"),
                                    QStringLiteral("javascript:document.title='ran'"))),
              PanePage::ViewerState::Ready)
        << message().toStdString();
    EXPECT_EQ(ask(QStringLiteral("document.querySelector('h1').innerText")).toString(),
              QStringLiteral("Письмо о погоде"));
    EXPECT_EQ(ask(QStringLiteral("document.querySelectorAll('td').length")).toInt(), 2);
    EXPECT_EQ(
        ask(QStringLiteral("document.querySelectorAll('a[href^=\"javascript\"]').length")).toInt(),
        0);
    EXPECT_EQ(words(copyWhole()),
              words(QStringLiteral("Письмо о погоде First paragraph, plain. Second paragraph: "
                                   "日本語 too. cell one cell two a sly link")));
}

// An EPUB book reads as one page, its chapters in reading order. A chapter the book lists but
// lacks is named as missing; scripts in a chapter do not run; pictures from the network are
// not fetched.
TEST_F(ViewerTest, AnEpubBookShowsItsChaptersInOrder) {
    vdtest::LocalHttpServer server;
    const QString remote = server.url(QStringLiteral("/spy.png"));
    const QByteArray epub = vdtest::makeEpub(
        QStringLiteral("A small book"),
        {{QStringLiteral("One"), QStringLiteral("<h1>Chapter one</h1><p>It begins.</p>"
                                                "<p><a href=\"ch3.xhtml\">Skip ahead</a></p>")},
         {QStringLiteral("Two"), QStringLiteral("<h1>Chapter two</h1><p>Lost words.</p>")},
         {QStringLiteral("Three"),
          QStringLiteral("<h1>Chapter three</h1><p>It ends.</p>"
                         "<script>document.title = 'ran';</script>"
                         "<img src=\"%1\" onerror=\"document.title='ran'\"/>")
              .arg(remote)}},
        {1});
    ASSERT_EQ(open(QStringLiteral("book.epub"), epub), PanePage::ViewerState::Ready)
        << message().toStdString();
    const QString text = copyWhole();
    EXPECT_EQ(words(text).mid(0, 6), words(QStringLiteral("Chapter one It begins. Skip ahead")));
    EXPECT_TRUE(text.contains(QStringLiteral("missing"))) << text.toStdString();
    EXPECT_EQ(words(text).mid(words(text).size() - 4),
              words(QStringLiteral("Chapter three It ends.")));
    EXPECT_FALSE(text.contains(QStringLiteral("Lost words")));
    EXPECT_EQ(ask(QStringLiteral("document.querySelector('a').getAttribute('href')")).toString(),
              QStringLiteral("#chapter-3"));
    EXPECT_EQ(ask(QStringLiteral("document.querySelectorAll('.viewer-document script, "
                                 ".viewer-document [onerror]').length"))
                  .toInt(),
              0);
    EXPECT_NE(ask(QStringLiteral("document.title")).toString(), QStringLiteral("ran"));
    // The page settles without having asked the network for the picture.
    ASSERT_TRUE(pane_->pageAnswers(5000));
    EXPECT_FALSE(server.wasAsked(QStringLiteral("/spy.png")));
}

// An RTF document shows its text, non-Latin letters included (written as Unicode escapes).
TEST_F(ViewerTest, AnRtfDocumentShowsItsText) {
    ASSERT_EQ(open(QStringLiteral("note.rtf"),
                   "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
                   "\\f0\\fs24 Plain words and {\\b bold ones}.\\par "
                   "Greek: \\u945?\\u946?\\u947?.\\par}"),
              PanePage::ViewerState::Ready)
        << message().toStdString();
    EXPECT_EQ(words(copyWhole()), words(QStringLiteral("Plain words and bold ones. Greek: αβγ.")));
}

// Documents that cannot be opened: a message that says so, no text to read, and no hang.
TEST_F(ViewerTest, BadDocumentsSayTheyCannotBeOpened) {
    const struct {
        const char* name;
        QByteArray content;
        const char* says;
    } cases[] = {
        {"garbage.pdf", QByteArray(4000, 'x'), "This PDF document cannot be opened"},
        {"empty.pdf", QByteArray(), "This PDF document cannot be opened"},
        {"cut.pdf", vdtest::makePdf({QStringLiteral("Cut short")}).left(60),
         "This PDF document cannot be opened"},
        {"archive.docx", vdtest::makeZip({{QStringLiteral("readme.txt"), "not a Word document"}}),
         "This Word document cannot be opened"},
        {"text.docx", "plain text with a Word name", "This Word document cannot be opened"},
        {"text.epub", "plain text with a book's name", "This e-book cannot be opened"},
        {"archive.epub", vdtest::makeZip({{QStringLiteral("x.txt"), "no book here"}}),
         "This e-book cannot be opened"},
        {"text.rtf", "plain text with an RTF name", "This RTF document cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open(QString::fromLatin1(c.name), c.content), PanePage::ViewerState::Failed);
        EXPECT_TRUE(message().startsWith(QLatin1String(c.says))) << message().toStdString();
        EXPECT_TRUE(pane_->showsNoText());
    }
}

// A document without text (a PDF of pictures, an empty Word document) is shown, and once its
// viewer has read all of it, it counts as having no text to read.
TEST_F(ViewerTest, DocumentsWithoutTextHaveNoTextToRead) {
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"blank.pdf", vdtest::makePdf(QList<QStringList>{{}, {}})},
        {"blank.docx", vdtest::makeDocx(QString(), {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open(QString::fromLatin1(c.name), c.content), PanePage::ViewerState::Ready);
        EXPECT_TRUE(vd::waitUntil([&] { return page()->viewerTextComplete(); }, 10000));
        EXPECT_TRUE(pane_->showsNoText());
    }
}

// Zoom draws the pages again at the new scale; their text follows them and is still copied
// whole. The pane's find finds words in the text of any page.
TEST_F(ViewerTest, APdfZoomsAndItsTextIsFound) {
    QList<QStringList> pages;
    for (int p = 1; p <= 3; ++p)
        pages << QStringList{QStringLiteral("Page %1 text.").arg(p)};
    pages.last() << QStringLiteral("A unique needle here.");
    ASSERT_EQ(open(QStringLiteral("zoom.pdf"), vdtest::makePdf(pages)),
              PanePage::ViewerState::Ready);
    ASSERT_TRUE(vd::waitUntil([&] { return page()->viewerTextComplete(); }, 10000));
    const auto geometry = [&] {
        return ask(QStringLiteral("(function(){ var p = document.querySelector('.pdf-page');"
                                  " var s = p.querySelector('.textLayer span');"
                                  " return [p.getBoundingClientRect().width,"
                                  " s.getBoundingClientRect().width, p.dataset.drawn || ''];"
                                  " })()"))
            .toList();
    };
    ASSERT_TRUE(vd::waitUntil([&] { return !geometry().value(2).toString().isEmpty(); }, 10000));
    const QVariantList before = geometry();
    ask(QStringLiteral("document.querySelector('button[aria-label=\"Zoom in\"]').click()"));
    ASSERT_TRUE(vd::waitUntil(
        [&] { return geometry().value(2).toString() != before.value(2).toString(); }, 10000));
    const QVariantList after = geometry();
    EXPECT_NEAR(after.value(0).toDouble() / before.value(0).toDouble(), 1.2, 0.01);
    EXPECT_NEAR(after.value(1).toDouble() / before.value(1).toDouble(), 1.2, 0.05);
    EXPECT_EQ(
        words(copyWhole()),
        words(QStringLiteral("Page 1 text. Page 2 text. Page 3 text. A unique needle here.")));

    EXPECT_EQ(matchesInPage(QStringLiteral("unique needle")), 1);
}

// A large selection in a viewer (most of a long Word document) is copied whole, like a small one,
// and as the user selected it: it is not taken for the whole document.
TEST_F(ViewerTest, ALargeSelectionIsCopiedWhole) {
    QStringList paragraphs;
    for (int i = 1; i <= 4000; ++i)
        paragraphs
            << QStringLiteral("Paragraph %1 of a long letter, with enough words in it.").arg(i);
    ASSERT_EQ(
        open(QStringLiteral("long.docx"), vdtest::makeDocx(QStringLiteral("Long"), paragraphs)),
        PanePage::ViewerState::Ready);
    // From the second paragraph to the end, as a user's drag and Shift+End would select it.
    ask(QStringLiteral("(function(){ var ps = document.querySelectorAll('.viewer-document p');"
                       " var r = document.createRange(); r.setStartBefore(ps[1]);"
                       " r.setEndAfter(ps[ps.length - 1]);"
                       " var s = getSelection(); s.removeAllRanges(); s.addRange(r); })()"));
    ASSERT_TRUE(vd::waitUntil([&] { return page()->viewerHasSelection(); }, 5000));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::Selection, 20000));
    const QString text = QApplication::clipboard()->text().trimmed();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Paragraph 2 of a long letter")));
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("Paragraph 4000 of a long letter, with enough words in it.")));
    EXPECT_EQ(words(text).size(), 3999 * 11);
}

// A long plain text is shown by the viewer for long texts, at the file's own address. Its copy is
// the file's text exactly (line ends as a page has them, a no-break space as a space, the last
// line's end left out), whole or any part, wherever the selection's ends lie. A select-all, the
// read's or the user's keys', selects the whole as the viewer's own state, with no selection in
// the page for the engine to lay out; find still reaches the whole text, and a selection of a
// part ends the whole one.
TEST_F(ViewerTest, ALongTextIsCopiedExactlyWithoutSelectingThePage) {
    QString text;
    for (int i = 1; text.size() < 300000; ++i)
        text += QStringLiteral("Line %1 says λόγος, 日本語 and more.\r\n").arg(i);
    // A line longer than any block.
    text += QStringLiteral("word ").repeated(16000) + QStringLiteral("\n");
    text += QStringLiteral("The needle at the end,\u00a0here.\n");
    ASSERT_EQ(open(QStringLiteral("long.txt"), text.toUtf8()), PanePage::ViewerState::Ready)
        << message().toStdString();
    EXPECT_TRUE(DocumentSchemeHandler::isLongTextPage(page()->url()));
    EXPECT_EQ(pane_->LocationURL(), fileUrl(dir_.filePath(QStringLiteral("long.txt"))));

    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(QChar(0xa0), QLatin1Char(' '));
    expected.chop(1);
    const auto pageSelection = [&] {
        return ask(QStringLiteral("getSelection().toString().length")).toInt();
    };
    const QString whole = copyWhole();
    EXPECT_EQ(whole.size(), expected.size());
    EXPECT_TRUE(whole == expected);
    EXPECT_EQ(pageSelection(), 0);
    EXPECT_TRUE(page()->viewerHasSelection());
    EXPECT_EQ(matchesInPage(QStringLiteral("needle at the end")), 1);

    // Selections of a part: the engine's own text of the range (its text nodes' data) is what
    // the copy must hold.
    const struct {
        const char* what;
        const char* range;
    } cases[] = {
        {"within a line", "r.setStart(b[0].firstChild, 5); r.setEnd(b[0].firstChild, 40);"},
        {"across blocks", "r.setStart(b[0].firstChild, 100); r.setEnd(b[2].firstChild, 7);"},
        {"blocks by their elements", "r.setStartBefore(b[1]); r.setEndAfter(b[2]);"},
        {"from inside to the end", "r.setStart(b[b.length - 2].firstChild, 3);"
                                   " r.setEndAfter(b[b.length - 1]);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString selected =
            ask(QStringLiteral("(function(){ var b = document.querySelectorAll('.text-block');"
                               " var r = document.createRange(); %1"
                               " var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                               " return r.toString(); })()")
                    .arg(QLatin1String(c.range)))
                .toString()
                .replace(QChar(0xa0), QLatin1Char(' '));
        ASSERT_FALSE(selected.isEmpty());
        QApplication::clipboard()->clear();
        ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::Selection, 20000));
        const QString copied = QApplication::clipboard()->text();
        EXPECT_TRUE(copied == selected || copied + QLatin1Char('\n') == selected)
            << copied.left(80).toStdString() << " … " << copied.right(80).toStdString();
        EXPECT_TRUE(expected.contains(copied));
    }

    // A drag of the mouse from the page's margin, left of the lines, selects those lines only.
    QWidget* view = pane_->Webbrowser()->focusProxy();
    ASSERT_NE(view, nullptr);
    ask(QStringLiteral("getSelection().removeAllRanges(); scrollTo(0, 0)"));
    const int line = ask(QStringLiteral("(function(){ var r = document.createRange();"
                                        " var t = document.querySelector('.text-block').firstChild;"
                                        " r.setStart(t, 0); r.setEnd(t, 1);"
                                        " return r.getBoundingClientRect().bottom; })()"))
                         .toInt();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(3, line - 4));
    QTest::mouseMove(view, QPoint(200, line + 40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, line + 40));
    ASSERT_TRUE(vd::waitUntil([&] { return pageSelection() > 0; }, 5000));
    EXPECT_LT(pageSelection(), 1000);
    EXPECT_TRUE(ask(QStringLiteral("getSelection().toString()"))
                    .toString()
                    .startsWith(QStringLiteral("Line 1 says")));

    // The user's own keys: select all, then copy.
    QWidget* inner = pane_->Webbrowser()->focusProxy();
    ASSERT_NE(inner, nullptr);
    pane_->setFocus(Qt::OtherFocusReason);
    QApplication::clipboard()->clear();
    QTest::keyClick(inner, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(inner, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(vd::waitUntil([&] { return !QApplication::clipboard()->text().isEmpty(); }, 10000));
    EXPECT_TRUE(QApplication::clipboard()->text() == expected);
    EXPECT_EQ(pageSelection(), 0);
}

// A long text is read in its encoding: a byte-order mark decides (UTF-8, UTF-16), then UTF-8;
// bytes that are not UTF-8 are taken as Windows-1252. Line ends of every kind read as one.
TEST_F(ViewerTest, ALongTextIsReadInItsEncoding) {
    QString line = QStringLiteral("Café, naïve façade – “quoted” words\r");
    QString text;
    while (text.size() < 300000)
        text += line + QStringLiteral("\n") + line;
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    expected.chop(1);
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder windows1252("windows-1252");
    ASSERT_TRUE(windows1252.isValid());
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf-8.txt", text.toUtf8()},
        {"utf-8-bom.txt", QByteArray("\xef\xbb\xbf") + text.toUtf8()},
        {"utf-16.txt", utf16.encode(text)},
        {"windows-1252.txt", windows1252.encode(text)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(open(QLatin1String(c.name), c.bytes), PanePage::ViewerState::Ready);
        ASSERT_TRUE(DocumentSchemeHandler::isLongTextPage(page()->url()));
        const QString whole = copyWhole();
        EXPECT_EQ(whole.left(80), expected.left(80));
        EXPECT_TRUE(whole == expected);
    }
}
