// What is read of real documents: the pane on the real engine opens each document of a corpus
// (PDF manuals and Markdown READMEs as Debian ships them; see reading-corpus.sh), takes its whole
// text as a read of the whole document does, and compares it with what pdftotext (PDF) or
// `pandoc -t plain` (Markdown) make of the same file:
//   - word recall and precision against that text (words: runs of letters and digits, in any
//     case; each word counted as often as it occurs), and recall against that text less its
//     lines that repeat (digits aside) three times or more and its lines of a page number alone
//     (the reference keeps running heads and page numbers, which a listener should not hear);
//   - counts of what a listener should not hear: lines that repeat (digits aside) five times or
//     more (running heads and feet), lines that hold only a page number, words broken by a
//     hyphen at a line's end, runs of leader dots, and HTML tags and picture addresses.
// The same counts are given for the reference text. Prints a table; asserts nothing.
//   QT_QPA_PLATFORM=xcb build/bin/bench_reading_text CORPUS [OUT]  (under xvfb-run)
// With OUT, each document's text is written there (name.ours.txt, name.reference.txt).
// With BENCH_MARKDOWN_BEFORE=1 the Markdown column is what the pane showed before Markdown
// files were cleaned: Qt's reader of the file as it stands, HTML as text.

#include "BenchPane.h"
#include "common/WaitFor.h"
#include "pane/PanePage.h"
#include "pane/PaneRead.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <cstdio>

using vd::pane::PaneCopy;
using vd::pane::PanePage;
using vd::pane::WebBrowserEx;

namespace {

struct Counts {
    qsizetype words = 0, repeatedLines = 0, pageNumberLines = 0, brokenWords = 0, leaders = 0,
              markup = 0;
};

QHash<QString, int> wordsOf(const QString& text, qsizetype* total) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    QHash<QString, int> out;
    *total = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        ++out[it.next().captured().toLower()];
        ++*total;
    }
    return out;
}

// Whether a line holds only a page number ("12", "- 12 -", "Page 12", "12 / 244", "xii").
bool isPageNumber(const QString& line) {
    static const QRegularExpression pageNumber(
        QStringLiteral("^(page\\s*)?[-\\x{2013}\\x{2014}\\s]*(\\d+|[ivxlcdm]+)(\\s*(/|of)\\s*\\d+)?"
                       "[-\\x{2013}\\x{2014}\\s]*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pageNumber.match(line).hasMatch();
}

QString withDigitsAlike(const QString& line) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    return line.simplified().replace(digits, QStringLiteral("#"));
}

// The text less its lines that repeat three times or more (digits aside) and its lines of a
// page number alone.
QString bodyOf(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QHash<QString, int> seen;
    for (const QString& line : lines)
        ++seen[withDigitsAlike(line)];
    QString out;
    for (const QString& line : lines)
        if (seen.value(withDigitsAlike(line)) < 3 && !isPageNumber(line.simplified()))
            out += line + QLatin1Char('\n');
    return out;
}

Counts countsOf(const QString& text) {
    Counts c;
    wordsOf(text, &c.words);
    QHash<QString, int> lines;
    const QStringList all = text.split(QLatin1Char('\n'));
    for (const QString& line : all) {
        const QString trimmed = line.simplified();
        if (trimmed.isEmpty())
            continue;
        if (isPageNumber(trimmed))
            ++c.pageNumberLines;
        else
            ++lines[withDigitsAlike(trimmed)];
    }
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        if (it.value() >= 5 && it.key().contains(QRegularExpression(QStringLiteral("\\p{L}"))))
            c.repeatedLines += it.value();
    static const QRegularExpression broken(
        QStringLiteral("\\p{L}[-\\x{00ad}][ \\t]*(\\n[ \\t]*)?\\p{Ll}"));
    static const QRegularExpression inWord(QStringLiteral("\\p{L}-\\p{Ll}"));
    // A hyphen with a line break or a space after it (inside a word it is a compound's).
    c.brokenWords = text.count(broken) - text.count(inWord);
    static const QRegularExpression leader(QStringLiteral("(\\.[ \\t]?){4,}"));
    c.leaders = text.count(leader);
    static const QRegularExpression markup(
        QStringLiteral("</?[a-zA-Z][a-zA-Z0-9]*(\\s[^<>]*)?>|\\S+\\.(png|svg|gif|jpe?g)\\b"));
    c.markup = text.count(markup);
    return c;
}

class Reader {
public:
    // The whole text of the document as a read takes it, or a null string.
    QString read(const QString& path) {
        pane_->Navigate(QStringLiteral("about:blank"));
        vd::waitUntil([&] { return pane_->LocationURL() == QStringLiteral("about:blank"); }, 10000);
        pane_->Navigate(path);
        vd::waitUntil([&] { return pane_->LocationURL() != QStringLiteral("about:blank"); }, 20000);
        vd::waitUntil(
            [&] {
                auto* page = qobject_cast<PanePage*>(pane_->Document());
                if (!page || pane_->Busy())
                    return false;
                const auto state = page->viewerState();
                return state == PanePage::ViewerState::None     ? true
                       : state == PanePage::ViewerState::Failed ? true
                                                                : page->viewerTextComplete();
            },
            300000);
        QApplication::clipboard()->clear();
        if (!vd::pane::copyPaneText(*pane_, PaneCopy::WholeDocument, 120000))
            return {};
        return QApplication::clipboard()->text();
    }

private:
    BenchPane shown_;
    WebBrowserEx* pane_ = shown_.pane;
};

QString reference(const QString& path) {
    QProcess process;
    if (path.endsWith(QLatin1String(".pdf")))
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    else
        process.start(QStringLiteral("pandoc"),
                      {QStringLiteral("-f"), QStringLiteral("gfm"), QStringLiteral("-t"),
                       QStringLiteral("plain"), QStringLiteral("--wrap=none"), path});
    process.waitForFinished(300000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString markdownBefore(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    doc.setMarkdown(QString::fromUtf8(file.readAll()),
                    QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                    QTextDocument::MarkdownNoHTML));
    return doc.toPlainText();
}

void write(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_reading_text CORPUS [OUT]\n");
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool markdownBeforeMode = qEnvironmentVariableIntValue("BENCH_MARKDOWN_BEFORE") == 1;
    Reader reader;
    std::printf("| document | words (ref) | recall | recall less repeated lines | precision | "
                "repeated lines | page-number "
                "lines | broken words | leader runs | tags, picture addresses |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n");
    const auto entries = corpus.entryInfoList({QStringLiteral("*.pdf"), QStringLiteral("*.md")},
                                              QDir::Files, QDir::Name);
    for (const QFileInfo& info : entries) {
        const QString path = info.absoluteFilePath();
        const QString ours = markdownBeforeMode && path.endsWith(QLatin1String(".md"))
                                 ? markdownBefore(path)
                                 : reader.read(path);
        const QString ref = reference(path);
        if (!out.isEmpty()) {
            write(out + QLatin1Char('/') + info.fileName() + QStringLiteral(".ours.txt"), ours);
            write(out + QLatin1Char('/') + info.fileName() + QStringLiteral(".reference.txt"), ref);
        }
        qsizetype oursTotal = 0, refTotal = 0, common = 0;
        const auto oursWords = wordsOf(ours, &oursTotal), refWords = wordsOf(ref, &refTotal);
        for (auto it = refWords.cbegin(); it != refWords.cend(); ++it)
            common += std::min(it.value(), oursWords.value(it.key()));
        qsizetype bodyTotal = 0, bodyCommon = 0;
        const auto bodyWords = wordsOf(bodyOf(ref), &bodyTotal);
        for (auto it = bodyWords.cbegin(); it != bodyWords.cend(); ++it)
            bodyCommon += std::min(it.value(), oursWords.value(it.key()));
        const Counts a = countsOf(ours), b = countsOf(ref);
        std::printf(
            "| %s | %lld (%lld) | %.3f | %.3f | %.3f | %lld (%lld) | %lld (%lld) | %lld (%lld) | "
            "%lld (%lld) | %lld (%lld) |\n",
            qPrintable(info.fileName()), qlonglong(oursTotal), qlonglong(refTotal),
            refTotal ? double(common) / refTotal : 0.0,
            bodyTotal ? double(bodyCommon) / bodyTotal : 0.0,
            oursTotal ? double(common) / oursTotal : 0.0, qlonglong(a.repeatedLines),
            qlonglong(b.repeatedLines), qlonglong(a.pageNumberLines), qlonglong(b.pageNumberLines),
            qlonglong(a.brokenWords), qlonglong(b.brokenWords), qlonglong(a.leaders),
            qlonglong(b.leaders), qlonglong(a.markup), qlonglong(b.markup));
        std::fflush(stdout);
    }
    return 0;
}
