// The word being spoken, highlighted in the pane's document, end to end: "play the whole
// material" on real documents with the real voice; at word events along the whole reading the
// text highlighted in the document is the text box's selection; the end of the speech and a stop
// remove it; text that did not come from the pane highlights nothing.

#include "AppTestSupport.h"
#include "TestDocuments.h"
#include "app/MainTextBox.h"
#include "common/WaitFor.h"
#include "pane/SpokenWordHighlight.h"
#include "pane/WebBrowserEx.h"
#include "skin/tavSlider.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <memory>

using namespace vd;
using namespace vdtest;

namespace {

class FollowAlong : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = std::make_unique<StartedApp>();
        ASSERT_TRUE(app->loaded);
        // The fastest rate: a long reading in a few seconds.
        app->form->RateSldr()->setValue(10);
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    void show(const QString& path) {
        const QString url = QUrl::fromLocalFile(path).toString();
        QWebEnginePage* page = app->form->WB()->Document();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        app->form->WB()->Navigate(url);
        ASSERT_TRUE(waitUntil(
            [&] { return !loaded.isEmpty() && app->form->WB()->LocationURL() == url; }, 20000));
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

    QTemporaryDir dir;
    std::unique_ptr<StartedApp> app;
};

} // namespace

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
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"several.html", html.toUtf8()},
        {"plain.txt", plain.toUtf8()},
        {"portable.pdf", vdtest::makePdf(pages)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(write(QString::fromLatin1(c.name), c.bytes));

        // At every third word event: the text box's selection, and then what the page shows.
        struct Sample {
            QString spoken;
            QString shown;
            bool answered = false;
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
        int matched = 0;
        for (std::size_t n = 0; n < samples->size(); ++n) {
            const Sample& s = (*samples)[n];
            EXPECT_EQ(squeezed(s.shown), squeezed(s.spoken)) << "sample " << n;
            matched += squeezed(s.shown) == squeezed(s.spoken);
        }
        EXPECT_EQ(matched, int(samples->size()));
        // The end of the speech removes it.
        EXPECT_FALSE(highlight()->active());
        EXPECT_EQ(state().value("id").toInt(), 0);
    }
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
