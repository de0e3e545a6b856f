// The spoken word's highlight in the pane's document, on the real engine: the text copied from
// the pane is mapped onto the document, and each word of it, given by its offsets in the copied
// text as the voice's word events give them, is highlighted at its own place in the document,
// whatever the white space, hidden text, lists and tables between; a page that changed or a
// text that is not the document's highlights nothing; the user's selection is left alone.
#include "PaneFixture.h"
#include "TestDocuments.h"
#include "common/WaitFor.h"
#include "pane/PanePage.h"
#include "pane/PaneRead.h"
#include "pane/SpokenWordHighlight.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineView>

using namespace vd::pane;
using vdtest::kLoadTimeoutMs;

namespace {

class SpokenWordTest : public vdtest::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        highlight_ = std::make_unique<SpokenWordHighlight>(pane_);
    }
    void TearDown() override {
        highlight_.reset();
        PaneTest::TearDown();
    }

    QJsonObject state() {
        auto answer = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        highlight_->queryState([answer, done](const QString& json) {
            *answer = json;
            *done = true;
        });
        EXPECT_TRUE(vd::waitUntil([&] { return *done; }, 5000));
        return QJsonDocument::fromJson(answer->toUtf8()).object();
    }

    // Opens `path`, copies the whole document as "play the whole material" does and starts a
    // reading of the copied text; returns that text once the map is built.
    QString readWhole(const QString& path) {
        pane_->Navigate(path);
        EXPECT_TRUE(waitNewDocument(fileUrl(path)));
        QApplication::clipboard()->clear();
        EXPECT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument, 30000));
        const QString text = QApplication::clipboard()->text();
        highlight_->captureCopy();
        highlight_->start(text);
        EXPECT_TRUE(vd::waitUntil([&] { return state().value("done").toBool(); }, 20000));
        return text;
    }

    // Highlights `text`'s word at [start, start + length) and returns the document's text
    // highlighted.
    QString highlightWord(int start, int length) {
        highlight_->word(start, length);
        return state().value("highlighted").toString();
    }

    static QString squeezed(QString s) {
        static const QRegularExpression space(QStringLiteral("\\s+"));
        return s.remove(space).toLower();
    }

    // Every `every`-th word of `text` (and its last) is highlighted as itself.
    // Every `every`th word of `text` is highlighted at its place, but for the words of
    // `unmarked`, which the document does not hold as one piece of text.
    void expectEveryWordFound(const QString& text, int every, const QStringList& unmarked = {}) {
        static const QRegularExpression wordPattern(QStringLiteral("[^\\s]+"));
        auto it = wordPattern.globalMatch(text);
        QList<QRegularExpressionMatch> words;
        while (it.hasNext())
            words << it.next();
        ASSERT_FALSE(words.isEmpty());
        for (qsizetype n = 0; n < words.size(); ++n) {
            const auto& w = words[n];
            if ((n % every != 0 && n != words.size() - 1) || unmarked.contains(w.captured()))
                continue;
            const QString shown = highlightWord(int(w.capturedStart()), int(w.capturedLength()));
            EXPECT_EQ(squeezed(shown), squeezed(w.captured()))
                << "word " << n << " at " << w.capturedStart() << ": "
                << w.captured().toStdString();
        }
    }

    std::unique_ptr<SpokenWordHighlight> highlight_;
};

} // namespace

// A page whose copied text differs from its DOM in every way a page can: white space and line
// breaks, text hidden from view, upper case by style, list items, table cells, a script and a
// style sheet, non-breaking spaces, non-Latin letters.
TEST_F(SpokenWordTest, EveryWordOfAnAwkwardPageIsFoundAtItsPlace) {
    const QString path = writeFile(
        QStringLiteral("awkward.html"),
        QStringLiteral(
            "<html><head><title>Awkward</title><style>.up{text-transform:uppercase}</style>"
            "<script>var x = 'not text';</script></head><body>\n"
            "<h1>A   title\n  over two lines</h1>\n"
            "<p>First paragraph with<br>a break and&nbsp;a non-breaking space.</p>\n"
            "<p>Hidden <span style=\"display:none\">secret words</span>text is skipped.</p>\n"
            "<p class=\"up\">shouted words here</p>\n"
            "<ul><li>one item</li><li>two items</li></ul>\n"
            "<ol><li>first</li><li>second</li></ol>\n"
            "<table><tr><td>cell a</td><td>cell b</td></tr><tr><td>cell c</td><td>cell d</td>"
            "</tr></table>\n"
            "<p>Русский текст и 日本語の文章 together.</p>\n"
            "<pre>  pre   formatted\n\ttext</pre>\n"
            "<p>The last words.</p></body></html>\n")
            .toUtf8());
    const QString text = readWhole(path);
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    // The list's numbers are read, though the page draws them rather than holding them.
    EXPECT_TRUE(text.contains(QStringLiteral("2. second"))) << text.toStdString();
    expectEveryWordFound(text, 1, {QStringLiteral("1."), QStringLiteral("2.")});
}

// A manual's words are highlighted where they are, though its running heads and page numbers
// are not read and its broken words are read whole (those alone, in two pieces on the page, are
// not highlighted).
TEST_F(SpokenWordTest, TheWordsOfATypesetManualAreFoundPastItsPageFurniture) {
    expectEveryWordFound(
        readWhole(writeFile(QStringLiteral("manual.pdf"), vdtest::makeManualPdf())), 1,
        {QStringLiteral("applicable"), QStringLiteral("environment."),
         QStringLiteral("well-known")});
}

// A list's numbers are read with its items in every kind of document that has lists (as the list
// draws them: its start, a value, reversed, Roman), a bulleted or unmarked list reads none, and
// a footnote's raised marker is read apart from its word. The items' words are still
// highlighted at their places. The user's own copy carries the numbers too, in its text and not
// twice in its markup.
TEST_F(SpokenWordTest, ListItemsAreReadWithTheirNumbers) {
    const QString html = QStringLiteral(
        "<html><body><p>Steps:</p><ol start=\"3\"><li>Alpha step</li><li value=\"7\">Beta "
        "step</li><li>Gamma step</li></ol><ol reversed><li>Down two</li><li>Down one</li></ol>"
        "<ol style=\"list-style-type:lower-roman\"><li>Roman one</li><li>Roman two</li></ol>"
        "<ul><li>Bullet point</li></ul><ol style=\"list-style:none\"><li>Plain line</li></ol>"
        "<p>Raised to powers<sup>1</sup> of two, as noted<sup><a href=\"#n2\">[2]</a></sup>."
        "</p></body></html>");
    const QString text = readWhole(writeFile(QStringLiteral("lists.html"), html.toUtf8()));
    for (const char* expected :
         {"3. Alpha step", "7. Beta step", "8. Gamma step", "2. Down two", "1. Down one",
          "i. Roman one", "ii. Roman two", "powers 1 of two", "noted [2]."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(". Bullet"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(". Plain line"))) << text.toStdString();
    expectEveryWordFound(text, 1,
                         {QStringLiteral("3."), QStringLiteral("7."), QStringLiteral("8."),
                          QStringLiteral("2."), QStringLiteral("1."), QStringLiteral("i."),
                          QStringLiteral("ii.")});
    // Nothing of the numbers stays in the page.
    EXPECT_EQ(ask(QStringLiteral("document.body.textContent.includes('3. Alpha')")).toBool(),
              false);

    // The user selects all and copies.
    ask(QStringLiteral("document.execCommand('selectAll')"));
    QApplication::clipboard()->clear();
    pane_->Document()->triggerAction(QWebEnginePage::Copy);
    ASSERT_TRUE(vd::waitUntil([] { return !QApplication::clipboard()->text().isEmpty(); }, 5000));
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(copied->text().contains(QStringLiteral("8. Gamma step")))
        << copied->text().toStdString();
    EXPECT_TRUE(copied->html().contains(QStringLiteral("<ol"))) << copied->html().toStdString();
    EXPECT_FALSE(copied->html().contains(QStringLiteral("8. Gamma")))
        << copied->html().toStdString();

    // Markdown, Word and EPUB documents: their lists are lists of the page.
    const struct {
        const char* name;
        QByteArray bytes;
    } documents[] = {
        {"steps.md", "# Steps\n\n1. Open the box\n2. Take the book\n"},
        {"steps.docx",
         vdtest::makeDocx(QStringLiteral("Steps"), {QStringLiteral("Do this:")}, {}, {}, {},
                          {QStringLiteral("Open the box"), QStringLiteral("Take the book")})},
        {"steps.epub",
         vdtest::makeEpub(
             QStringLiteral("Steps"),
             {{QStringLiteral("One"),
               QStringLiteral("<ol><li>Open the box</li><li>Take the book</li></ol>")}})},
    };
    for (const auto& d : documents) {
        const QString read = readWhole(writeFile(QString::fromUtf8(d.name), d.bytes));
        EXPECT_TRUE(read.contains(QStringLiteral("1. Open the box")) &&
                    read.contains(QStringLiteral("2. Take the book")))
            << d.name << ": " << read.toStdString();
    }
}

// Read the article: a news page's article is read without the page's navigation, search form,
// sidebar and footer (nor the readers' comments amid the article), its title and list numbers
// with it; the page, its selection and its text
// stay as they were; and the words read, the title's too, are highlighted where they are.
TEST_F(SpokenWordTest, TheArticleOfAPageIsReadAndFollowedWithoutItsMenus) {
    const QString path = writeFile(QStringLiteral("news.html"), vdtest::articlePage().toUtf8());
    pane_->Navigate(path);
    ASSERT_TRUE(waitNewDocument(fileUrl(path)));
    const QString before = ask(QStringLiteral("document.documentElement.outerHTML")).toString();
    ask(QStringLiteral("getSelection().selectAllChildren(document.querySelector('nav'))"));
    QApplication::clipboard()->clear();
    ASSERT_EQ(readPaneText(*pane_, PaneCopy::Article, {}, 30000), PaneRead::Copied);
    const QString text = QApplication::clipboard()->text();
    const std::string shown = text.toStdString();
    for (const char* expected :
         {"The northern rivers freeze", "1. The Lena", "2. The Yenisei", "ice roads close."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << shown;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Rivers in winter\n"))) << shown;
    for (const char* unwanted :
         {"Home", "Search the site", "Reader comment", "Related stories", "Copyright"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(unwanted))) << unwanted << "\n" << shown;
    // The page is as it was, the user's selection too.
    EXPECT_EQ(ask(QStringLiteral("document.documentElement.outerHTML")).toString(), before);
    EXPECT_EQ(ask(QStringLiteral("getSelection().toString().trim()")).toString(),
              QStringLiteral("Home Prev Next"));

    highlight_->captureCopy(true);
    highlight_->start(text);
    ASSERT_TRUE(vd::waitUntil([&] { return state().value("done").toBool(); }, 20000));
    expectEveryWordFound(text, 1, {QStringLiteral("1."), QStringLiteral("2.")});
}

// A plain text file and a PDF (through its viewer): every word, the last one included.
TEST_F(SpokenWordTest, EveryWordOfATextFileAndAPdfIsFound) {
    QString plain;
    for (int i = 0; i < 200; ++i)
        plain += QStringLiteral("Line %1 of the file,\twith words.\r\n").arg(i);
    expectEveryWordFound(readWhole(writeFile(QStringLiteral("notes.txt"), plain.toUtf8())), 7);

    QList<QStringList> pages;
    for (int p = 1; p <= 3; ++p)
        pages << QStringList{QStringLiteral("Page %1 starts here.").arg(p),
                             QStringLiteral("And page %1 goes on (with signs).").arg(p)};
    expectEveryWordFound(readWhole(writeFile(QStringLiteral("doc.pdf"), vdtest::makePdf(pages))),
                         1);
}

// The highlight draws over the page: the user's selection stays what it was, and the page's text
// is unchanged. Stop removes it; a page changed under the reading highlights nothing there; a
// word of a text that is not the page's highlights nothing.
TEST_F(SpokenWordTest, TheHighlightTouchesNothingAndGoesAwayOnStop) {
    const QString path =
        writeFile(QStringLiteral("page.html"),
                  "<html><body><p id='a'>Alpha beta gamma.</p><p id='b'>Delta epsilon zeta.</p>"
                  "</body></html>");
    const QString text = readWhole(path);
    const QString selection = ask(QStringLiteral("getSelection().toString()")).toString();
    const QString body = ask(QStringLiteral("document.body.innerText")).toString();

    EXPECT_EQ(highlightWord(int(text.indexOf(QStringLiteral("gamma"))), 5),
              QStringLiteral("gamma"));
    EXPECT_GT(state().value("boxes").toInt(), 0);
    EXPECT_EQ(ask(QStringLiteral("getSelection().toString()")).toString(), selection);
    EXPECT_EQ(ask(QStringLiteral("document.body.innerText")).toString(), body);

    // The page changes under the reading: the changed word is not highlighted elsewhere.
    ask(QStringLiteral("document.getElementById('b').firstChild.data = 'Other words here.'"));
    EXPECT_EQ(highlightWord(int(text.indexOf(QStringLiteral("epsilon"))), 7), QString());
    EXPECT_EQ(state().value("boxes").toInt(), 0);
    // Its unchanged words still are.
    EXPECT_EQ(highlightWord(int(text.indexOf(QStringLiteral("beta"))), 4), QStringLiteral("beta"));

    highlight_->stop();
    EXPECT_FALSE(highlight_->active());
    EXPECT_EQ(state().value("id").toInt(), 0);
    EXPECT_EQ(
        ask(QStringLiteral("document.querySelectorAll('body ~ div, html > div').length")).toInt(),
        0);

    // A text that did not come from this copy: nothing is highlighted.
    highlight_->captureCopy();
    highlight_->start(QStringLiteral("Completely different words dropped on the monitor."));
    ASSERT_TRUE(vd::waitUntil([&] { return state().value("done").toBool(); }, 10000));
    EXPECT_EQ(highlightWord(0, 10), QString());
    EXPECT_EQ(highlightWord(11, 9), QString());
}

// The first word often comes before the page has been handed the text (the text goes to it
// once it is escaped, off the window's thread): that word is shown as soon as the page has it.
TEST_F(SpokenWordTest, AWordSpokenBeforeThePageHasTheTextIsShownWhenItDoes) {
    const QString path = writeFile(QStringLiteral("early.html"),
                                   "<html><body><p>Early words come first.</p></body></html>");
    pane_->Navigate(path);
    ASSERT_TRUE(waitNewDocument(fileUrl(path)));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument));
    const QString text = QApplication::clipboard()->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Early")));
    highlight_->captureCopy();
    highlight_->start(text);
    // Before the event loop runs again, so before the text reaches the page.
    highlight_->word(0, 5);
    ASSERT_TRUE(vd::waitUntil([&] { return state().value("done").toBool(); }, 10000));
    EXPECT_EQ(state().value("highlighted").toString(), QStringLiteral("Early"));
    EXPECT_FALSE(state().value("pending").toBool());
}

// A word below the visible part of a long page is scrolled into view; once the user scrolls
// away, following pauses (the highlight still moves) until the next reading.
TEST_F(SpokenWordTest, TheWordIsKeptInViewUntilTheUserScrollsAway) {
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 300; ++i)
        html += QStringLiteral("<p>Paragraph number %1 of a long page.</p>").arg(i);
    html += QStringLiteral("</body></html>");
    const QString text = readWhole(writeFile(QStringLiteral("long.html"), html.toUtf8()));
    ASSERT_EQ(ask(QStringLiteral("scrollY")).toInt(), 0);

    const int far = int(text.indexOf(QStringLiteral("number 250")));
    EXPECT_EQ(highlightWord(far, 6), QStringLiteral("number"));
    ASSERT_TRUE(vd::waitUntil(
        [&] {
            return ask(QStringLiteral("(function(){ var p = document.querySelectorAll('p')[250]"
                                      ".getBoundingClientRect(); return p.top >= 0 && "
                                      "p.bottom <= innerHeight; })()"))
                .toBool();
        },
        5000));

    // The user scrolls with the keyboard: the next word far away is highlighted but not
    // followed.
    QWidget* inner = pane_->Webbrowser()->focusProxy();
    ASSERT_NE(inner, nullptr);
    pane_->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(inner, Qt::Key_PageUp);
    ASSERT_TRUE(vd::waitUntil([&] { return !state().value("following").toBool(); }, 5000));
    const int scrolled = ask(QStringLiteral("scrollY")).toInt();
    EXPECT_EQ(highlightWord(int(text.indexOf(QStringLiteral("number 10 "))), 6),
              QStringLiteral("number"));
    EXPECT_EQ(ask(QStringLiteral("scrollY")).toInt(), scrolled);

    // The next reading follows again.
    highlight_->captureCopy();
    highlight_->start(text);
    ASSERT_TRUE(vd::waitUntil([&] { return state().value("done").toBool(); }, 10000))
        << QJsonDocument(state()).toJson().toStdString();
    EXPECT_TRUE(state().value("following").toBool());
}

// In a plain-text file the whole text is one block, taller than the view: the word itself is
// brought into view, far down and back at the top, not the middle of its block. A long text,
// shown in blocks that are laid out only near the view and selected whole by its viewer's own
// select-all, is followed the same way.
TEST_F(SpokenWordTest, AWordOfATallTextFileIsBroughtIntoViewNotTheMiddleOfItsBlock) {
    for (const int lines : {3000, 12000}) {
        SCOPED_TRACE(lines);
        QString plain;
        for (int i = 0; i < lines; ++i)
            plain += QStringLiteral("Line number %1 of a tall text file.\n").arg(i);
        const QString text =
            readWhole(writeFile(QStringLiteral("tall-%1.txt").arg(lines), plain.toUtf8()));
        const double height = ask(QStringLiteral("innerHeight")).toDouble();
        ASSERT_GT(height, 0);
        const auto inView = [&] {
            const QJsonValue top = state().value("top");
            return top.isDouble() && top.toDouble() >= 0 && top.toDouble() < height;
        };
        for (const QString& words :
             {QStringLiteral("number %1 ").arg(lines * 2 / 3), QStringLiteral("number 3 "),
              QStringLiteral("number %1 ").arg(lines - 1)}) {
            SCOPED_TRACE(words.toStdString());
            EXPECT_EQ(highlightWord(int(text.indexOf(words)), 6), QStringLiteral("number"));
            EXPECT_TRUE(vd::waitUntil(inView, 5000))
                << "scrollY " << ask(QStringLiteral("scrollY")).toInt();
        }
    }
}

// A long text spoken is most often the copy the page just gave, which the page keeps; one that
// is not (longer, or another text of the same length) is sent to the page and followed as well.
TEST_F(SpokenWordTest, ALongTextThatIsNotTheCopyIsFollowedAllTheSame) {
    QString plain;
    for (int i = 0; i < 4000; ++i)
        plain += QStringLiteral("Line number %1 of a long text file.\n").arg(i);
    const QString copy = readWhole(writeFile(QStringLiteral("long.txt"), plain.toUtf8()));
    ASSERT_GT(copy.size(), 65536);
    // Of the same length, its words "Lime" are not the document's "Line": never highlighted.
    QString sameLength = copy;
    sameLength.replace(QStringLiteral("Line"), QStringLiteral("Lime"));
    const struct {
        QString spoken;
        QString line;
    } cases[] = {{copy + QStringLiteral(" And more."), QStringLiteral("Line")},
                 {sameLength, QString()}};
    for (const auto& c : cases) {
        QApplication::clipboard()->clear();
        ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::WholeDocument, 30000));
        highlight_->captureCopy();
        highlight_->start(c.spoken);
        ASSERT_TRUE(vd::waitUntil([&] { return state().value("done").toBool(); }, 20000));
        const int at = int(c.spoken.indexOf(QStringLiteral("number 3500 ")));
        EXPECT_EQ(highlightWord(at, 6), QStringLiteral("number"));
        EXPECT_EQ(highlightWord(at - 5, 4), c.line);
    }
}

// A reading of the selection maps the selection alone: its words are found where they are, even
// when the same words stand earlier in the page.
TEST_F(SpokenWordTest, TheWordsOfASelectionAreFoundInTheSelection) {
    const QString path =
        writeFile(QStringLiteral("twice.html"),
                  "<html><body><p id='a'>The same words twice.</p><p id='b'>Before. The same words "
                  "twice, selected.</p></body></html>");
    pane_->Navigate(path);
    ASSERT_TRUE(waitNewDocument(fileUrl(path)));
    ask(QStringLiteral("(function(){ var t = document.getElementById('b').firstChild;"
                       " var r = document.createRange(); r.setStart(t, 8); r.setEnd(t, t.length);"
                       " var s = getSelection(); s.removeAllRanges(); s.addRange(r); })()"));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(copyPaneText(*pane_, PaneCopy::Selection));
    const QString text = QApplication::clipboard()->text();
    ASSERT_EQ(text, QStringLiteral("The same words twice, selected."));
    highlight_->captureCopy();
    highlight_->start(text);
    ASSERT_TRUE(vd::waitUntil([&] { return state().value("done").toBool(); }, 10000));
    expectEveryWordFound(text, 1);
    // The word highlighted is the second "same", in the selected paragraph.
    EXPECT_EQ(highlightWord(4, 4), QStringLiteral("same"));
    const auto topOfSame = [&](const char* id) {
        return ask(QStringLiteral(
                       "(function(){ var t = document.getElementById('%1').firstChild;"
                       " var at = t.data.indexOf('same'); var r = document.createRange();"
                       " r.setStart(t, at); r.setEnd(t, at + 4);"
                       " return r.getBoundingClientRect().top; })()")
                       .arg(QLatin1String(id)))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(state().value("top").toDouble(), topOfSame("b"));
    EXPECT_NE(topOfSame("a"), topOfSame("b"));
}
