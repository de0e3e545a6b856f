// Document and frame queries over the page shown in the pane, on the real browser engine: pages
// written into a temporary folder (and a few served from 127.0.0.1) are loaded into a shown pane
// and walked by the queries' script in the isolated script world.
#include "pane/DocumentQueries.h"
#include "LocalListeners.h"
#include "PaneFixture.h"
#include "PaneTestSupport.h"
#include "common/PropertyStore.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vd::pane;

namespace {

using vdtest::kLoadTimeoutMs;

// An entry as its fields joined by " | ".
std::string line(const QStringList& fields) {
    return fields.join(QStringLiteral(" | ")).toStdString();
}

// One line per entry, so that a failure shows the whole list.
std::vector<std::string> describe(const QList<PaneDocument>& documents) {
    std::vector<std::string> out;
    for (const PaneDocument& d : documents)
        out.push_back(line({d.URL, d.title, QStringLiteral("frames %1").arg(d.frameCount),
                            d.readable ? "readable" : "unread"}));
    return out;
}

std::vector<std::string> describe(const QList<PaneFrame>& frames) {
    std::vector<std::string> out;
    for (const PaneFrame& f : frames)
        out.push_back(line({f.name, f.URL, f.readable ? "readable" : "unread"}));
    return out;
}

std::vector<std::string> describe(const QList<PaneLink>& links) {
    std::vector<std::string> out;
    for (const PaneLink& l : links)
        out.push_back(line({l.href, l.text}));
    return out;
}

std::vector<std::string> describe(const QList<PaneImage>& images) {
    std::vector<std::string> out;
    for (const PaneImage& i : images)
        out.push_back(i.src.toStdString());
    return out;
}

std::vector<std::string> describe(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

std::string describe(const std::optional<PaneDocument>& document) {
    return document ? describe(QList<PaneDocument>{*document}).front() : "no document";
}

std::string describe(const std::optional<PaneFrame>& frame) {
    return frame ? describe(QList<PaneFrame>{*frame}).front() : "no frame";
}

// The error number a call throws; 0 when it throws none.
template <typename Call> int errorOf(Call call) {
    try {
        call();
    } catch (const PaneQueryError& e) {
        return e.number();
    }
    return 0;
}

class PaneQueries : public vdtest::PaneTest {
protected:
    // Shows `address` (a path or a URL) and waits for its document to complete, which the
    // engine reports after the documents of its frames.
    bool open(const QString& address) {
        raised_.clear();
        pane_->Navigate(address);
        const QString url = WebBrowserEx::urlFromText(address).toString();
        return vd::waitUntil([&] { return count(QStringLiteral("DocumentComplete"), url) > 0; },
                             kLoadTimeoutMs);
    }

    QString url(const QString& name) const {
        return QUrl::fromLocalFile(dir_.filePath(name)).toString();
    }

    // a.html holds c.html in an iframe; b.html holds nothing. `top` shows a.html and then b.html
    // in frames named fa and fb; c.html's frame is named fc.
    QString writeNestedFrames(const QString& top, const QByteArray& frames) {
        writeFile(QStringLiteral("a.html"),
                  "<html><head><title>A</title></head><body>a "
                  "<iframe src='c.html' name='fc'></iframe></body></html>");
        writeFile(QStringLiteral("b.html"), "<html><head><title>B</title></head><body>b</body>");
        writeFile(QStringLiteral("c.html"), "<html><head><title>C</title></head><body>c</body>");
        return writeFile(top, "<html><head><title>Top</title></head>" + frames + "</html>");
    }
};

} // namespace

TEST_F(PaneQueries, APageWithoutFramesIsOneDocument) {
    struct Case {
        const char* file;
        QByteArray content;
        const char* title;
        std::vector<std::string> links;
        std::vector<std::string> images;
    };
    const QString next = url(QStringLiteral("next.html"));
    const Case cases[] = {
        {"plain.html",
         "<html><head><title>Plain page</title></head><body><p>Some text, "
         "<a href='next.html'>the <b>next</b> page</a>, <img src='pic.png'></p></body></html>",
         "Plain page",
         {line({next, "the next page"})},
         {url(QStringLiteral("pic.png")).toStdString()}},
        // Shown through a page of the pane's own, which stands for the file.
        {"note.xml", "<?xml version='1.0'?><note><to>reader</to></note>", "", {}, {}},
    };
    for (const Case& c : cases) {
        const QString file = QString::fromLatin1(c.file);
        ASSERT_TRUE(open(writeFile(file, c.content))) << c.file;
        DocumentQueries queries(pane_->Document());
        const std::string expected = line({url(file), c.title, "frames 0", "readable"});
        EXPECT_EQ(describe(queries.Documents()), std::vector{expected}) << c.file;
        EXPECT_EQ(describe(queries.Frames()), std::vector<std::string>{}) << c.file;
        EXPECT_EQ(describe(queries.Links()), c.links) << c.file;
        EXPECT_EQ(describe(queries.Images()), c.images) << c.file;
        EXPECT_EQ(describe(queries.DocumentX(1)), expected) << c.file;
        EXPECT_EQ(describe(queries.DocumentX(url(file))), expected) << c.file;
    }
}

// A frame's document comes right after the frame's parent document's, followed by its own
// frames' documents; the frame windows are listed the same way. The same for iframes and for a
// frameset.
TEST_F(PaneQueries, FramesAreWalkedDepthFirst) {
    struct Case {
        const char* top;
        QByteArray frames;
    };
    const Case cases[] = {
        {"iframes.html", "<body>top <iframe src='a.html' name='fa'></iframe>"
                         "<iframe src='b.html' name='fb'></iframe></body>"},
        {"frameset.html", "<frameset rows='50%,50%'><frame src='a.html' name='fa'>"
                          "<frame src='b.html' name='fb'></frameset>"},
    };
    for (const Case& c : cases) {
        const QString top = QString::fromLatin1(c.top);
        ASSERT_TRUE(open(writeNestedFrames(top, c.frames))) << c.top;
        DocumentQueries queries(pane_->Document());
        const std::vector<std::string> documents = {
            line({url(top), "Top", "frames 2", "readable"}),
            line({url("a.html"), "A", "frames 1", "readable"}),
            line({url("c.html"), "C", "frames 0", "readable"}),
            line({url("b.html"), "B", "frames 0", "readable"}),
        };
        const std::vector<std::string> frames = {
            line({"fa", url("a.html"), "readable"}),
            line({"fc", url("c.html"), "readable"}),
            line({"fb", url("b.html"), "readable"}),
        };
        EXPECT_EQ(describe(queries.Documents()), documents) << c.top;
        EXPECT_EQ(describe(queries.Frames()), frames) << c.top;

        // Looked up by position, by name and by address.
        EXPECT_EQ(describe(queries.Frame(2)), frames[1]) << c.top;
        EXPECT_EQ(describe(queries.Frame(3.0)), frames[2]) << c.top;
        EXPECT_EQ(describe(queries.Frame(QStringLiteral("fb"))), frames[2]) << c.top;
        EXPECT_EQ(describe(queries.DocumentX(4)), documents[3]) << c.top;
        EXPECT_EQ(describe(queries.DocumentX(url(QStringLiteral("c.html")))), documents[2])
            << c.top;
    }
}

// Lookups that find nothing: DocumentX answers "no document" and reports nothing; Frame
// answers "no frame" for an unknown name and passes an error on for a position outside the
// list, with the same number each time.
TEST_F(PaneQueries, LookupsOutsideTheLists) {
    ASSERT_TRUE(open(writeNestedFrames(QStringLiteral("top.html"),
                                       "<body><iframe src='a.html' name='fa'></iframe>"
                                       "<iframe src='b.html' name='fb'></iframe></body>")));
    DocumentQueries queries(pane_->Document());
    ASSERT_EQ(queries.Documents().size(), 4);
    ASSERT_EQ(queries.Frames().size(), 3);

    const QVariant noDocument[] = {
        url("missing.html"),
        url("A.HTML"),            // an address matches exactly,
        QStringLiteral("a.html"), // and whole
        0,                        // positions outside the list
        5,
        -1,
        qint64(1) << 40,
        1.5, // not a whole position
        {},  // neither text nor number
    };
    for (const QVariant& index : noDocument)
        EXPECT_EQ(describe(queries.DocumentX(index)), "no document")
            << index.toString().toStdString();

    for (const QString& name : {QStringLiteral("nobody"), QStringLiteral("FA"), QString()})
        EXPECT_EQ(describe(queries.Frame(name)), "no frame") << name.toStdString();

    const QVariant outside[] = {0, 4, -1, 4.0, qint64(1) << 40};
    for (const QVariant& index : outside)
        EXPECT_EQ(errorOf([&] { queries.Frame(index); }), PaneQueryError::OutOfRange)
            << index.toString().toStdString();
    EXPECT_EQ(errorOf([&] { queries.Frame(QVariant()); }), PaneQueryError::BadIndex);
    EXPECT_EQ(errorOf([&] { queries.Frame(2.5); }), PaneQueryError::BadIndex);
    EXPECT_EQ(errorOf([&] { queries.Frame(3); }), 0);
}

// A frame whose document the engine does not let the page read (a data: document, a sandboxed
// frame, a frame of another web site) is listed with its address and name only, and not entered;
// the walk goes on with the next frame.
TEST_F(PaneQueries, FramesOfAnotherOriginAreListedUnread) {
    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // The same server under another host name is another site.
    const QString elsewhere =
        server.url(QStringLiteral("/inner"))
            .replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    server.serve(QStringLiteral("/inner"), "<html><head><title>Inner</title></head>inner</html>");
    server.serve(QStringLiteral("/outer"),
                 "<html><head><title>Outer</title></head><body><iframe name='away' src='" +
                     elsewhere.toUtf8() +
                     "'></iframe><iframe name='home' src='/inner'></iframe></body></html>");
    const QString data = QStringLiteral("data:text/html,<title>D</title>d");
    const QString local =
        writeNestedFrames(QStringLiteral("mixed.html"),
                          "<body><iframe name='fd' src='" + data.toUtf8() +
                              "'></iframe><iframe name='fs' sandbox src='a.html'>"
                              "</iframe><iframe name='fb' src='b.html'></iframe></body>");
    struct Case {
        QString address;
        std::vector<std::string> documents;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {local,
         {line({url("mixed.html"), "Top", "frames 3", "readable"}),
          line({data, "", "frames 0", "unread"}), line({url("a.html"), "", "frames 0", "unread"}),
          line({url("b.html"), "B", "frames 0", "readable"})},
         {line({"fd", data, "unread"}), line({"fs", url("a.html"), "unread"}),
          line({"fb", url("b.html"), "readable"})}},
        {server.url(QStringLiteral("/outer")),
         {line({server.url("/outer"), "Outer", "frames 2", "readable"}),
          line({elsewhere, "", "frames 0", "unread"}),
          line({server.url("/inner"), "Inner", "frames 0", "readable"})},
         {line({"away", elsewhere, "unread"}), line({"home", server.url("/inner"), "readable"})}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open(c.address)) << c.address.toStdString();
        DocumentQueries queries(pane_->Document());
        EXPECT_EQ(describe(queries.Documents()), c.documents) << c.address.toStdString();
        EXPECT_EQ(describe(queries.Frames()), c.frames) << c.address.toStdString();
    }
}

// Links and pictures of every document in order; the unique modes keep the first of each
// address, letter case aside. GetDistinctLinks adds what its lists do not hold yet.
TEST_F(PaneQueries, LinksAndImagesOfEveryDocument) {
    writeFile(QStringLiteral("inner.html"),
              "<html><body><a href='two.html'>Two lower</a> <a href='one.html'>One again</a>"
              " <a href='https://example.org/x'>Web</a> <img src='PIC.png'>"
              " <img src='other.png'></body></html>");
    const QString top = writeFile(QStringLiteral("links.html"),
                                  "<html><body><a href='one.html'>One</a>"
                                  " <a href='TWO.html'>Two <i>upper</i></a> <img src='pic.png'>"
                                  " <iframe src='inner.html'></iframe></body></html>");
    ASSERT_TRUE(open(top));
    DocumentQueries queries(pane_->Document());
    const auto link = [this](const char* file, const char* text) {
        return line({url(QString::fromLatin1(file)), text});
    };
    const std::string web = "https://example.org/x | Web";
    EXPECT_EQ(describe(queries.Links()),
              (std::vector{link("one.html", "One"), link("TWO.html", "Two upper"),
                           link("two.html", "Two lower"), link("one.html", "One again"), web}));
    EXPECT_EQ(describe(queries.Links(true)),
              (std::vector{link("one.html", "One"), link("TWO.html", "Two upper"), web}));
    const std::string pic = url(QStringLiteral("pic.png")).toStdString();
    const std::string upperPic = url(QStringLiteral("PIC.png")).toStdString();
    const std::string other = url(QStringLiteral("other.png")).toStdString();
    EXPECT_EQ(describe(queries.Images()), (std::vector{pic, upperPic, other}));
    EXPECT_EQ(describe(queries.Images(true)), (std::vector{pic, other}));

    QStringList hrefs, texts;
    EXPECT_EQ(queries.GetDistinctLinks(hrefs, texts), 3);
    EXPECT_EQ(describe(hrefs),
              (std::vector{url("one.html").toStdString(), url("TWO.html").toStdString(),
                           std::string("https://example.org/x")}));
    EXPECT_EQ(describe(texts), (std::vector<std::string>{"One", "Two upper", "Web"}));
    // Again with the same lists: nothing new.
    EXPECT_EQ(queries.GetDistinctLinks(hrefs, texts), 0);
    EXPECT_EQ(hrefs.size(), 3);
    EXPECT_EQ(texts.size(), 3);

    // Lists that already hold an address (in other letter case) keep it and get the others.
    QStringList held = {url("ONE.HTML")}, heldTexts = {QStringLiteral("mine")};
    EXPECT_EQ(queries.GetDistinctLinks(held, heldTexts), 2);
    EXPECT_EQ(describe(held),
              (std::vector{url("ONE.HTML").toStdString(), url("TWO.html").toStdString(),
                           std::string("https://example.org/x")}));
    EXPECT_EQ(describe(heldTexts), (std::vector<std::string>{"mine", "Two upper", "Web"}));
}

// The lists are snapshots: after the pane shows another page they stay as they were until the
// matching Refresh call, each list on its own.
TEST_F(PaneQueries, SnapshotsStayUntilRefreshed) {
    ASSERT_TRUE(open(writeNestedFrames(QStringLiteral("top.html"),
                                       "<body><a href='first.html'>First</a>"
                                       "<iframe src='b.html' name='fb'></iframe></body>")));
    DocumentQueries queries(pane_->Document());
    const auto documents = describe(queries.Documents());
    const auto frames = describe(queries.Frames());
    ASSERT_EQ(documents.size(), 2u);
    ASSERT_EQ(frames.size(), 1u);
    const auto links = describe(queries.Links());
    ASSERT_EQ(links.size(), 1u);

    const QString plain = writeFile(QStringLiteral("plain.html"),
                                    "<html><head><title>Plain</title></head>"
                                    "<body><a href='second.html'>Second</a></body></html>");
    ASSERT_TRUE(open(plain));
    EXPECT_EQ(describe(queries.Documents()), documents);
    EXPECT_EQ(describe(queries.Frames()), frames);
    EXPECT_EQ(describe(queries.Links()), links);
    EXPECT_EQ(describe(queries.DocumentX(url("plain.html"))), "no document");

    queries.RefreshDocuments();
    const std::string shown = line({url("plain.html"), "Plain", "frames 0", "readable"});
    EXPECT_EQ(describe(queries.Documents()), std::vector{shown});
    EXPECT_EQ(describe(queries.Links()), std::vector{line({url("second.html"), "Second"})});
    EXPECT_EQ(describe(queries.Frames()), frames) << "the frames are a snapshot of their own";
    queries.RefreshFrames();
    EXPECT_EQ(describe(queries.Frames()), std::vector<std::string>{});
    EXPECT_EQ(describe(queries.Documents()), std::vector{shown});
}

// A page busy in its own script does not answer: the throwing queries pass the error on, the
// others give nothing. The answers that come once the page is free again touch nothing of the
// finished calls (AddressSanitizer's stack-use-after-return check reports it if they do), and
// the next query reads the page.
TEST_F(PaneQueries, APageThatDoesNotAnswerFailsTheQueries) {
    vdtest::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serve(QStringLiteral("/busy"),
                 "<html><head><title>busy</title></head><body><a href='/x'>x</a><script>"
                 "window.addEventListener('load', function () { setTimeout(function () {"
                 " var end = Date.now() + 5000; while (Date.now() < end) {}"
                 " document.title = 'free'; }, 0); });</script></body></html>");
    // Its script starts right after the load event, before the pane hears of the load.
    ASSERT_TRUE(open(server.url(QStringLiteral("/busy"))));
    ASSERT_TRUE(vd::waitUntil([&] { return !pane_->pageAnswers(100); }, kLoadTimeoutMs))
        << "the page gets busy";

    DocumentQueries queries(pane_->Document(), 300);
    EXPECT_EQ(errorOf([&] { queries.Frames(); }), PaneQueryError::NoAnswer);
    EXPECT_EQ(errorOf([&] { queries.RefreshFrames(); }), PaneQueryError::NoAnswer);
    EXPECT_EQ(errorOf([&] { queries.Frame(QStringLiteral("any")); }), PaneQueryError::NoAnswer);
    EXPECT_EQ(errorOf([&] { queries.Frame(1); }), PaneQueryError::NoAnswer);
    EXPECT_EQ(describe(queries.Documents()), std::vector<std::string>{});
    EXPECT_EQ(describe(queries.DocumentX(1)), "no document");
    EXPECT_EQ(describe(queries.Links()), std::vector<std::string>{});
    QStringList hrefs, texts;
    EXPECT_EQ(queries.GetDistinctLinks(hrefs, texts), 0);

    ASSERT_TRUE(vd::waitUntil([&] { return pane_->pageAnswers(500); }, kLoadTimeoutMs));
    EXPECT_EQ(describe(queries.Documents()),
              std::vector{line({server.url("/busy"), "free", "frames 0", "readable"})});
    EXPECT_EQ(describe(queries.Links()), std::vector{line({server.url("/x"), "x"})});
    EXPECT_EQ(describe(queries.Frames()), std::vector<std::string>{});
}
