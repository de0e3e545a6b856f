/*
 * Serves the pane's own pages under the kScheme scheme and decides what local documents may load.
 * pageFor picks a Kind for a local file's URL and registers an Entry in entries_ under a numbered
 * path. requestStarted later finds that entry by the request's path and replies with decoded text,
 * a Markdown page, a viewer page or a message page, while "/viewer/" and "<page>/file" requests
 * get the viewers' scripts and the document's bytes. LocalFilePolicy checks each request against
 * the document it comes from, mapping internal addresses back to files through the same handler,
 * and createPaneProfile joins both in one in-memory profile.
 */
#include "pane/DocumentScheme.h"

#include "pane/PaneLog.h"

#include "common/DataDir.h"
#include "common/MarkdownSource.h"
#include "common/SpecialFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QXmlStreamReader>

namespace vd::pane {

// The static flag makes repeated calls register the scheme only once.
void DocumentSchemeHandler::registerScheme() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kScheme);
    // Path syntax: the address is the scheme followed by a path such as "/markdown/1", with no
    // host or port.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local: web content cannot load these pages; the pane loads them itself.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

DocumentSchemeHandler::DocumentSchemeHandler(QObject* parent)
    : QWebEngineUrlSchemeHandler(parent) {}

bool DocumentSchemeHandler::isInternal(const QUrl& url) {
    return url.scheme() == QLatin1String(kScheme);
}

namespace {

// Matches viewer page paths only: "/pdf/3" matches, while "/markdown/3" and "/pdf/3/file" do not.
const QRegularExpression& viewerPagePath() {
    static const QRegularExpression path(
        QStringLiteral("^/(pdf|docx|epub|rtf|text|first-part)/[0-9]+$"));
    return path;
}

} // namespace

// Suffixes are tested in table order, ignoring case, so "README.MD" is Markdown and ".markdown" is
// not taken for ".md". The viewer names become both the page's path folder and the prefix of the
// viewer's script.
const DocumentSchemeHandler::Handled* DocumentSchemeHandler::handledAs(const QUrl& url) {
    static const Handled table[] = {
        {".xml", Kind::Source, ""},        {".md", Kind::Markdown, ""},
        {".markdown", Kind::Markdown, ""}, {".mkd", Kind::Markdown, ""},
        {".mdown", Kind::Markdown, ""},    {".pdf", Kind::Viewer, "pdf"},
        {".docx", Kind::Viewer, "docx"},   {".epub", Kind::Viewer, "epub"},
        {".rtf", Kind::Viewer, "rtf"},
    };
    // The one result for a file with no known suffix whose XML asks to be transformed: it is shown
    // as source text.
    static const Handled transformed = {"", Kind::Source, ""};
    // Only local files get a result here; any other URL gives null.
    if (!url.isLocalFile())
        return nullptr;
    const QString path = url.path();
    for (const Handled& h : table)
        if (path.endsWith(QLatin1String(h.suffix), Qt::CaseInsensitive))
            return &h;
    // This last test reads the file, so it runs only when no suffix matched.
    return isTransformedXml(url) ? &transformed : nullptr;
}

// True when the file's XML, before its first element, carries an xml-stylesheet instruction whose
// type is given and is not text/css, such as type="text/xsl". A text/css instruction or one
// without a type does not count.
bool DocumentSchemeHandler::isTransformedXml(const QUrl& url) {
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    // Pages parsed as HTML run no such instruction.
    static const QRegularExpression html(QStringLiteral("\\.(html?|shtml)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The special-file test comes before the open, so a pipe or device is not opened here.
    if (html.match(path).hasMatch() || !specialFileType(url).isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only what comes before the first element counts; a beginning longer than any real one
    // is taken for one that hides an instruction.
    constexpr qint64 kLongestBeginning = 1 << 20;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return false;
        case QXmlStreamReader::ProcessingInstruction:
            if (reader.processingInstructionTarget() == QLatin1String("xml-stylesheet")) {
                static const QRegularExpression type(
                    QStringLiteral("\\btype\\s*=\\s*[\"']\\s*([^\"']*?)\\s*[\"']"));
                const auto match = type.match(reader.processingInstructionData());
                const QString kind = match.hasMatch() ? match.captured(1) : QString();
                // compare is nonzero for a different type, so this holds for any given type except
                // text/css in any letter case.
                if (!kind.isEmpty() && kind.compare(QLatin1String("text/css"), Qt::CaseInsensitive))
                    return true;
            }
            break;
        default:
            break;
        }
        // Past 1,048,576 characters of prologue without an element, the file is taken as
        // transformed.
        if (reader.characterOffset() > kLongestBeginning)
            return true;
    }
    // Not XML (a style sheet, a text) or ended before any element.
    return reader.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
           file.size() > kLongestBeginning;
}

bool DocumentSchemeHandler::isSourceTextFile(const QUrl& url) {
    const Handled* h = handledAs(url);
    return h && h->kind == Kind::Source;
}

bool DocumentSchemeHandler::isMarkdownFile(const QUrl& url) {
    const Handled* h = handledAs(url);
    return h && h->kind == Kind::Markdown;
}

QString DocumentSchemeHandler::viewerFor(const QUrl& url) {
    const Handled* h = handledAs(url);
    return h ? QLatin1String(h->viewer) : QString();
}

bool DocumentSchemeHandler::isViewerPage(const QUrl& url) {
    return isInternal(url) && viewerPagePath().match(url.path()).hasMatch();
}

bool DocumentSchemeHandler::isLongTextPage(const QUrl& url) {
    return isViewerPage(url) && (url.path().startsWith(QLatin1String("/text/")) ||
                                 url.path().startsWith(QLatin1String("/first-part/")));
}

bool DocumentSchemeHandler::isHandledFile(const QUrl& url) {
    return handledAs(url) != nullptr;
}

// Registers or reuses a page without pageFor's special-file and size checks. A file with no
// Handled entry comes back unchanged.
QUrl DocumentSchemeHandler::handledUrlFor(const QUrl& fileUrl) {
    const Handled* h = handledAs(fileUrl);
    if (!h)
        return fileUrl;
    return urlFor(h->kind, fileUrl, QLatin1String(h->viewer));
}

// Reuses the entry of the same kind and file, updating its mimeType, so asking twice gives the
// same address. Otherwise the new path is the kind's folder plus entries_.size() + 1; for example,
// the first Markdown file becomes "<scheme>:/markdown/1".
QUrl DocumentSchemeHandler::urlFor(Kind kind, const QUrl& url, const QString& mimeType) {
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it) {
        if (it->kind == kind && it->url == url) {
            // Written through entries_[key] because the loop's iterator is const.
            entries_[it.key()].mimeType = mimeType;
            return QUrl(QLatin1String(kScheme) + QLatin1Char(':') + it.key());
        }
    }
    // Viewer pages use their viewer name as the folder, which is what viewerPagePath and
    // isLongTextPage test.
    const QString folder = kind == Kind::Source     ? QStringLiteral("/source/")
                           : kind == Kind::Markdown ? QStringLiteral("/markdown/")
                           : kind == Kind::Viewer   ? QLatin1Char('/') + mimeType + QLatin1Char('/')
                           : kind == Kind::TooLarge ? QStringLiteral("/too-large/")
                           : kind == Kind::FirstPart ? QStringLiteral("/first-part/")
                                                     : QStringLiteral("/unshown/");
    const QString path = folder + QString::number(entries_.size() + 1);
    entries_.insert(path, Entry{kind, url, mimeType});
    return QUrl(QLatin1String(kScheme) + QLatin1Char(':') + path);
}

QString DocumentSchemeHandler::specialFileType(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    switch (vd::specialFileAt(url.toLocalFile())) {
    case vd::SpecialFile::None:
        return {};
    case vd::SpecialFile::Pipe:
        return QStringLiteral("inode/fifo");
    case vd::SpecialFile::CharacterDevice:
        return QStringLiteral("inode/chardevice");
    case vd::SpecialFile::BlockDevice:
        return QStringLiteral("inode/blockdevice");
    case vd::SpecialFile::Socket:
        return QStringLiteral("inode/socket");
    case vd::SpecialFile::Other:
        break;
    }
    return QStringLiteral("application/octet-stream");
}

namespace {

// Judged by the file name only (MatchExtension), not by content. text/plain kinds qualify unless
// they also descend from HTML or XML.
bool namedAsPlainText(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.inherits(QStringLiteral("text/plain")) &&
           !type.inherits(QStringLiteral("text/html")) &&
           !type.inherits(QStringLiteral("application/xml"));
}

// The start of a page of ours that tells the user something about a file, up to its body.
QString messagePageStart(const QString& title) {
    // The title is escaped here, so callers pass it as plain text.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                          "<title>%1</title>"
                          "<style>body{font-family:sans-serif;margin:2em;line-height:1.4}"
                          "code{word-break:break-all}</style></head><body>\n")
        .arg(title.toHtmlEscaped());
}

// Where the first zero byte is in the first part of a file, or -1.
qsizetype firstZeroByte(const QString& path) {
    QFile file(path);
    // A file that cannot be opened also gives -1.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Only the first 64 KiB is read, so a zero byte later in the file is not seen.
    const QByteArray head = file.read(64 * 1024);
    // UTF-16 and UTF-32 text is full of zero bytes.
    if (QStringConverter::encodingForData(head).has_value())
        return -1;
    return head.indexOf('\0');
}

} // namespace

// Gives text of the form "a <MIME comment> (inode/fifo)", with "special file" when the MIME
// database has no comment. Empty for a path that is not special.
QString DocumentSchemeHandler::specialFileDescription(const QString& path) {
    const QString type = specialFileType(QUrl::fromLocalFile(path));
    if (type.isEmpty())
        return {};
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    const QString comment = mime.isValid() ? mime.comment() : QString();
    return QStringLiteral("a %1 (%2)")
        .arg(comment.isEmpty() ? QStringLiteral("special file") : comment, type);
}

QUrl DocumentSchemeHandler::unshownUrlFor(const QUrl& url, const QString& mimeType) {
    return urlFor(Kind::Unshown, url, mimeType);
}

// Only a regular file over kLargestShownText counts. Even then, only source or Markdown text
// qualifies, or, for an unhandled file, one named as plain text; viewer kinds such as PDF never
// count.
bool DocumentSchemeHandler::tooLargeToShow(const QFileInfo& file, const Handled* h) {
    if (!file.isFile() || file.size() <= kLargestShownText)
        return false;
    return h ? h->kind == Kind::Source || h->kind == Kind::Markdown
             : namedAsPlainText(file.filePath());
}

bool DocumentSchemeHandler::isTooLargeToShow(const QUrl& url) {
    return url.isLocalFile() && specialFileType(url).isEmpty() &&
           tooLargeToShow(QFileInfo(url.toLocalFile()), handledAs(url));
}

// The checks run in order and the first that applies wins: special file, binary data under a
// plain-text name, too large, long plain text for the text viewer, then the suffix's own kind. An
// empty URL means the pane has no page of its own for the file.
QUrl DocumentSchemeHandler::pageFor(const QUrl& fileUrl) {
    if (!fileUrl.isLocalFile())
        return {};
    // Nothing is opened before the file is known to be no pipe or device.
    const QString special = specialFileType(fileUrl);
    if (!special.isEmpty())
        return unshownUrlFor(fileUrl, special);
    const QString path = fileUrl.toLocalFile();
    const QFileInfo file(path);
    const Handled* h = handledAs(fileUrl);
    // Example: "notes.txt" with a zero byte in its first 64 KiB becomes an unshown page typed
    // application/octet-stream. unshownPageHtml then explains it as binary.
    if (!h && file.isFile() && namedAsPlainText(path) && firstZeroByte(path) >= 0)
        return unshownUrlFor(fileUrl, QStringLiteral("application/octet-stream"));
    if (tooLargeToShow(file, h))
        return urlFor(Kind::TooLarge, fileUrl, {});
    // This is a plain-text file longer than kLongPlainText; anything over kLargestShownText was
    // already taken above. It goes to the "text" viewer, whose "/text/" path isLongTextPage
    // recognises.
    if (!h && file.isFile() && file.size() > kLongPlainText && namedAsPlainText(path))
        return urlFor(Kind::Viewer, fileUrl, QStringLiteral("text"));
    return h ? urlFor(h->kind, fileUrl, QLatin1String(h->viewer)) : QUrl();
}

// Entries are keyed by the URL's path alone, after the scheme check, so no other scheme can match.
const DocumentSchemeHandler::Entry* DocumentSchemeHandler::entryFor(const QUrl& url) const {
    if (!isInternal(url))
        return nullptr;
    auto it = entries_.constFind(url.path());
    return it == entries_.constEnd() ? nullptr : &it.value();
}

bool DocumentSchemeHandler::isKnown(const QUrl& url) const {
    return entryFor(url) != nullptr;
}

bool DocumentSchemeHandler::isUnshownPage(const QUrl& url) const {
    const Entry* entry = entryFor(url);
    // TooLarge counts as unshown, because its page is a message and not the document.
    return entry && (entry->kind == Kind::Unshown || entry->kind == Kind::TooLarge);
}

// Internal page addresses map back to the file they show; any other URL is returned as it is.
QUrl DocumentSchemeHandler::publicUrl(const QUrl& url) const {
    const Entry* entry = entryFor(url);
    return entry ? entry->url : url;
}

// Also resolves a viewer or first-part page's "<page>/file" data address to the file, so a data
// request can be tied to the document that asked. chopped(5) removes "/file".
QUrl DocumentSchemeHandler::documentOf(const QUrl& url) const {
    if (!isInternal(url))
        return {};
    if (const Entry* entry = entryFor(url))
        return entry->url;
    const QString path = url.path();
    if (!path.endsWith(QLatin1String("/file")))
        return {};
    QUrl page = url;
    page.setPath(path.chopped(5));
    const Entry* entry = entryFor(page);
    return entry && (entry->kind == Kind::Viewer || entry->kind == Kind::FirstPart) ? entry->url
                                                                                    : QUrl();
}

QString DocumentSchemeHandler::decodeSourceText(const QByteArray& data) {
    // A byte-order mark decides; then an XML declaration's encoding; then UTF-8.
    if (auto bom = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(data);
    }
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // Only the first 256 bytes, read as Latin-1, are searched for the declaration. The encoding
    // name may hold only letters, digits, dots, underscores and hyphens.
    const auto match = declaration.match(QString::fromLatin1(data.left(256)));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        // An encoding that QStringDecoder cannot make falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(data);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    return utf8.decode(data);
}

// The file name heads the page; a non-file URL without a file name is shown by its whole address
// instead.
QString DocumentSchemeHandler::unshownPageHtml(const QUrl& url, const QString& mimeType) {
    const QString name = url.isLocalFile()          ? QFileInfo(url.toLocalFile()).fileName()
                         : url.fileName().isEmpty() ? url.toDisplayString()
                                                    : url.fileName();
    const QString location = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    QMimeDatabase db;
    QMimeType type = db.mimeTypeForName(mimeType);
    // A missing or generic MIME name is replaced by a guess from the file name or address, for the
    // wording only. typeCode still shows the name passed in, when there is one.
    if (!type.isValid() || type.isDefault())
        type = url.isLocalFile() ? db.mimeTypeForFile(url.toLocalFile()) : db.mimeTypeForUrl(url);
    const QString typeName = type.isValid() && !type.isDefault() && !type.comment().isEmpty()
                                 ? type.comment()
                                 : QStringLiteral("file of an unknown type");
    const QString typeCode = !mimeType.isEmpty() ? mimeType : type.name();

    QString html = messagePageStart(QStringLiteral("Cannot show %1").arg(name));
    html += QStringLiteral("<h1>This document cannot be shown</h1>\n");
    html += QStringLiteral("<p>The document pane cannot show <strong>%1</strong> "
                           "(<code>%2</code>).</p>\n")
                .arg(name.toHtmlEscaped(), location.toHtmlEscaped());
    // The binary-text explanation needs a zero byte, an octet-stream type and a plain-text name.
    // Otherwise the general "no viewer" text follows.
    const qsizetype zero =
        url.isLocalFile() && mimeType == QLatin1String("application/octet-stream")
            ? firstZeroByte(url.toLocalFile())
            : -1;
    if (zero >= 0 && namedAsPlainText(url.toLocalFile())) {
        html += QStringLiteral(
                    "<p>Why: this file is not text. Its name says it is plain text, but it holds "
                    "binary data (a zero byte at byte %1), so it would show as garbage and be read "
                    "aloud as noise.</p>\n"
                    "<p>What you can do: open it in the program that made it, or open the text "
                    "file it should have been.</p>\n</body></html>\n")
                    .arg(zero);
        return html;
    }
    html += QStringLiteral(
                "<p>Why: it is a %1 (%2). The document pane shows web pages, text "
                "and XML files, Markdown files, PDF, Word (DOCX), EPUB and RTF documents and "
                "pictures; it has no viewer for "
                "this kind of file, so it can neither show it nor read it aloud.</p>\n")
                .arg(typeName.toHtmlEscaped(), typeCode.toHtmlEscaped());
    html += QStringLiteral("<p>What you can do: open the file in the program made for it, save "
                           "or export it as a web page, a text file or a PDF document, and open "
                           "that copy here.</p>\n</body></html>\n");
    return html;
}

// The link on this page points to the FirstPart page of the same file, which requestStarted
// registers or reuses each time this page is served.
QString DocumentSchemeHandler::tooLargePageHtml(const QUrl& url, const QUrl& firstPart) {
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    // Whole megabytes as they are, others to a tenth: a file just over the bound must not read
    // as the bound itself.
    const auto megabytes = [](qint64 bytes) {
        constexpr qint64 mb = 1024 * 1024;
        // Example: 3,145,728 bytes give "3", while 3,200,000 bytes give "3.1" rather than a bare
        // "3".
        return QString::number(double(bytes) / mb, 'f', bytes % mb == 0 ? 0 : 1);
    };
    QString html = messagePageStart(QStringLiteral("Too large to show: %1").arg(name));
    html += QStringLiteral("<h1>This document is too large to show</h1>\n");
    html += QStringLiteral("<p><strong>%1</strong> (<code>%2</code>) holds %3 MB of text. The "
                           "document pane shows texts of up to %4 MB: laying out a larger one "
                           "could take all the memory of the page and leave the pane dark.</p>\n")
                .arg(name.toHtmlEscaped(), path.toHtmlEscaped(), megabytes(QFileInfo(path).size()),
                     megabytes(kLargestShownText));
    html += QStringLiteral("<p>What you can do:</p>\n<ul><li><a href=\"%1\">Show the first %2 MB "
                           "of it</a> here, to read it aloud or save it as speech;</li>\n"
                           "<li>read the whole file with the command-line reader, "
                           "<code>varedida-say</code>, which also saves it as audio "
                           "(<code>varedida-say --help</code> tells how).</li></ul>\n"
                           "</body></html>\n")
                .arg(firstPart.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                     megabytes(kFirstPartBytes));
    return html;
}

QString DocumentSchemeHandler::markdownPageHtml(const QString& markdown, const QUrl& fileUrl) {
    QTextDocument doc;
    // Makes the source readable first (no front matter, HTML as text), then parses it in Qt's
    // GitHub dialect with HTML off, so no markup from the file reaches the page.
    doc.setMarkdown(readableMarkdown(markdown),
                    QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                    QTextDocument::MarkdownNoHTML));
    // Qt writes a whole page; its body is kept, in a page of ours.
    const QString written = doc.toHtml();
    // The body's content starts after the ">" that closes "<body ...>" and ends at the last
    // "</body>"; if either is missing, the page body is empty.
    const int open = written.indexOf(QLatin1String("<body"));
    const int start = open < 0 ? -1 : written.indexOf(QLatin1Char('>'), open);
    const int end = written.lastIndexOf(QLatin1String("</body>"));
    const QString body =
        start >= 0 && end > start ? written.mid(start + 1, end - start - 1) : QString();
    const QString name = QFileInfo(fileUrl.toLocalFile()).fileName();
    // The base is the file's folder with a trailing slash, so relative links and pictures resolve
    // beside the file.
    const QString folder =
        QUrl::fromLocalFile(QFileInfo(fileUrl.toLocalFile()).absolutePath() + QLatin1Char('/'))
            .toString(QUrl::FullyEncoded);
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                          "<title>%1</title><base href=\"%2\">"
                          "<style>body{font-family:sans-serif;max-width:48em;margin:2em auto;"
                          "padding:0 1em;line-height:1.5}pre{background:#f4f4f4;padding:.5em;"
                          "white-space:pre-wrap}table{border-collapse:collapse}"
                          "td,th{border:1px solid #ccc;padding:.2em .5em}img{max-width:100%%}"
                          "</style></head><body>\n%3\n</body></html>\n")
        .arg(name.toHtmlEscaped(), folder.toHtmlEscaped(), body);
}

QString DocumentSchemeHandler::viewerPageHtml(const QString& viewer, const QUrl& fileUrl,
                                              const QUrl& fileData) {
    // The libraries each viewer needs, after the viewers' shared script and before the viewer's
    // own. A PDF's document and worker start loading before pdf.js's script is parsed.
    static const QHash<QString, QStringList> libraries = {
        {QStringLiteral("pdf"),
         {QStringLiteral("pdf-start.js"), QStringLiteral("lib/pdfjs-dist/pdf.min.js"),
          QStringLiteral("pdf-text.js")}},
        {QStringLiteral("docx"),
         {QStringLiteral("lib/mammoth/mammoth.browser.min.js"),
          QStringLiteral("lib/dompurify/purify.min.js")}},
        {QStringLiteral("epub"),
         {QStringLiteral("lib/jszip/jszip.min.js"), QStringLiteral("lib/epubjs/epub.min.js"),
          QStringLiteral("lib/dompurify/purify.min.js")}},
        {QStringLiteral("rtf"),
         {QStringLiteral("lib/rtf.js/WMFJS.bundle.min.js"),
          QStringLiteral("lib/rtf.js/EMFJS.bundle.min.js"),
          QStringLiteral("lib/rtf.js/RTFJS.bundle.min.js"),
          QStringLiteral("lib/dompurify/purify.min.js")}},
    };
    const QString base = QLatin1String(kScheme) + QStringLiteral(":/viewer/");
    QString scripts;
    // The order is viewer.js, then the viewer's libraries, then "<viewer>-viewer.js". A viewer
    // without libraries, such as "text", gets just the two.
    for (const QString& file : QStringList{QStringLiteral("viewer.js")} + libraries.value(viewer) +
                                   QStringList{viewer + QStringLiteral("-viewer.js")})
        scripts += QStringLiteral("<script src=\"%1\"></script>\n").arg(base + file);
    const QString name = QFileInfo(fileUrl.toLocalFile()).fileName();
    // Scripts from this scheme only (no inline script, no eval, no handler attributes), and
    // nothing from anywhere else: what a document holds is shown, never run or fetched.
    const QString policy =
        QStringLiteral("default-src 'none'; script-src %1:; style-src %1: 'unsafe-inline'; "
                       "img-src %1: data: blob:; font-src %1: data: blob:; connect-src %1:; "
                       "worker-src %1: blob:; base-uri 'none'; form-action 'none'");
    // Placeholders: %1 is the policy, %2 the title, %3 the viewers' base, %4 the script tags, %5
    // the viewer name and %6 the data address the viewer reads.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">"
                          "<title>%2</title>"
                          "<link rel=\"stylesheet\" href=\"%3viewer.css\"></head>\n"
                          "<body data-viewer=\"%5\" data-file=\"%6\" data-base=\"%3\">\n"
                          "%4</body></html>\n")
        .arg(policy.arg(QLatin1String(kScheme)), name.toHtmlEscaped(), base, scripts, viewer,
             fileData.toString(QUrl::FullyEncoded).toHtmlEscaped());
}

void DocumentSchemeHandler::serveViewerFile(QWebEngineUrlRequestJob* job,
                                            const QString& relativePath) {
    // Only files below the data folder's viewers/ folder.
    const QString root = QDir::cleanPath(vd::dataDir() + QStringLiteral("viewers"));
    // cleanPath resolves ".." before the prefix test, so "lib/../../x" lands outside root and is
    // refused. The trailing "/" in the test keeps a sibling folder such as "viewers2" out.
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relativePath);
    if (!path.startsWith(root + QLatin1Char('/'))) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // Parented to the job, so the file lives as long as the reply needs it.
    auto* file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("js"), "text/javascript;charset=utf-8"},
        {QStringLiteral("css"), "text/css;charset=utf-8"},
        {QStringLiteral("html"), "text/html;charset=utf-8"},
        {QStringLiteral("svg"), "image/svg+xml"}};
    // The type is chosen by suffix, matched with case; any other suffix is served as
    // application/octet-stream.
    job->reply(types.value(QFileInfo(path).suffix(), "application/octet-stream"), file);
}

void DocumentSchemeHandler::serveDocumentFile(QWebEngineUrlRequestJob* job, const Entry& entry) {
    // Checked again at request time, since the file may have been replaced by a pipe or device
    // after its page was made.
    if (!specialFileType(entry.url).isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto* file = new QFile(entry.url.toLocalFile(), job);
    if (!file->open(QIODevice::ReadOnly)) {
        // An existing file that cannot be opened is denied; a missing one is reported as not
        // found.
        job->fail(file->exists() ? QWebEngineUrlRequestJob::RequestDenied
                                 : QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply("application/octet-stream", file);
}

void DocumentSchemeHandler::serveFirstPart(QWebEngineUrlRequestJob* job, const Entry& entry) {
    QFile file(entry.url.toLocalFile());
    // One RequestDenied covers both a special file and a failed open.
    if (!specialFileType(entry.url).isEmpty() || !file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QByteArray part = file.read(kFirstPartBytes);
    // Up to the end of its last whole line, where there is one.
    if (file.bytesAvailable() > 0) {
        const qsizetype end = part.lastIndexOf('\n');
        if (end > 0)
            part.truncate(end + 1);
    }
    auto* buffer = new QBuffer(job);
    // Decoded like source text, then encoded as UTF-8 to match the reply's content type.
    buffer->setData(decodeSourceText(part).toUtf8());
    buffer->open(QIODevice::ReadOnly);
    job->reply("text/plain;charset=utf-8", buffer);
}

// Dispatch order matters: "/viewer/" resources first, then "<page>/file" data requests, then
// registered pages. Anything unregistered is refused.
void DocumentSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl requestUrl = job->requestUrl();
    const QString requestPath = requestUrl.path();
    if (requestPath.startsWith(QLatin1String("/viewer/"))) {
        // mid(8) drops the "/viewer/" prefix.
        serveViewerFile(job, requestPath.mid(8));
        return;
    }
    if (requestPath.endsWith(QLatin1String("/file"))) {
        QUrl page = requestUrl;
        page.setPath(requestPath.chopped(5));
        const Entry* entry = entryFor(page);
        // Only Viewer and FirstPart pages have a data address; any other "/file" request is
        // refused.
        if (entry && entry->kind == Kind::Viewer)
            serveDocumentFile(job, *entry);
        else if (entry && entry->kind == Kind::FirstPart)
            serveFirstPart(job, *entry);
        else
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const Entry* entry = entryFor(requestUrl);
    if (!entry) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QByteArray body;
    QByteArray contentType;
    if ((entry->kind == Kind::Source || entry->kind == Kind::Markdown ||
         entry->kind == Kind::Viewer) &&
        !specialFileType(entry->url).isEmpty()) {
        // Replaced by a pipe or a device since the page was made: never read.
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (entry->kind == Kind::TooLarge) {
        // Each request of this page registers or reuses the FirstPart entry its link points to.
        body = tooLargePageHtml(entry->url, urlFor(Kind::FirstPart, entry->url, {})).toUtf8();
        contentType = "text/html;charset=utf-8";
    } else if (entry->kind == Kind::FirstPart) {
        // Shown by the viewer for long texts, which reads the part at the page's URL + "/file".
        QUrl data = requestUrl;
        data.setPath(requestPath + QStringLiteral("/file"));
        body = viewerPageHtml(QStringLiteral("text"), entry->url, data).toUtf8();
        contentType = "text/html;charset=utf-8";
    } else if (entry->kind == Kind::Source || entry->kind == Kind::Markdown) {
        QFile file(entry->url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            job->fail(file.exists() ? QWebEngineUrlRequestJob::RequestDenied
                                    : QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // Read whole and decoded by byte-order mark, XML declaration or UTF-8, in that order.
        const QString text = decodeSourceText(file.readAll());
        if (entry->kind == Kind::Source) {
            body = text.toUtf8();
            contentType = "text/plain;charset=utf-8";
        } else {
            body = markdownPageHtml(text, entry->url).toUtf8();
            contentType = "text/html;charset=utf-8";
        }
    } else if (entry->kind == Kind::Viewer) {
        QUrl data = requestUrl;
        data.setPath(requestPath + QStringLiteral("/file"));
        body = viewerPageHtml(entry->mimeType, entry->url, data).toUtf8();
        contentType = "text/html;charset=utf-8";
    } else {
        body = unshownPageHtml(entry->url, entry->mimeType).toUtf8();
        contentType = "text/html;charset=utf-8";
    }
    // The buffer is parented to the job, which keeps it alive for the reply.
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(contentType, buffer);
}

bool isLocalDocument(const QUrl& url) {
    return url.isLocalFile() || DocumentSchemeHandler::isInternal(url);
}

namespace {

// Schemes whose content the engine makes itself, from the page or its own resources.
bool isEngineInternal(const QUrl& url) {
    static const QStringList schemes = {QStringLiteral("data"), QStringLiteral("blob"),
                                        QStringLiteral("about"), QStringLiteral("chrome"),
                                        QStringLiteral("chrome-extension")};
    // Matched by exact scheme name.
    return schemes.contains(url.scheme());
}

// Typed addresses, links, history moves and reloads count as the user's; any other navigation type
// does not.
bool isUserNavigation(int navigationType) {
    switch (navigationType) {
    case QWebEngineUrlRequestInfo::NavigationTypeTyped:
    case QWebEngineUrlRequestInfo::NavigationTypeLink:
    case QWebEngineUrlRequestInfo::NavigationTypeBackForward:
    case QWebEngineUrlRequestInfo::NavigationTypeReload:
        return true;
    default:
        return false;
    }
}

// Where a path really is: the longest part of it that exists, with its links followed, and the
// rest as written (the rest has no links, since it does not exist). Empty when the rest steps up
// a folder, which only the file system could settle.
QString realPath(const QString& path) {
    // Example: if "/a/b" is a link to "/c/b" and "/a/b/new/x.txt" does not exist, the loop cuts
    // back to "/a/b", resolves it to "/c/b" and returns "/c/b/new/x.txt".
    QString head = QFileInfo(path).absoluteFilePath();
    QString tail;
    for (;;) {
        const QString real = QFileInfo(head).canonicalFilePath();
        if (!real.isEmpty()) {
            // A real root becomes empty so that head + tail does not begin with "//".
            head = real == QLatin1String("/") ? QString() : real;
            break;
        }
        const int cut = head.lastIndexOf(QLatin1Char('/'));
        if (cut < 0)
            return {};
        // mid(cut) keeps the leading "/", so the tail rejoins the head with exactly one slash.
        tail.prepend(head.mid(cut));
        head = head.left(cut);
        if (head.isEmpty())
            break;
    }
    const QStringList steps = tail.split(QLatin1Char('/'));
    // A missing part with "." or ".." cannot be resolved without the file system, so no path is
    // given.
    if (steps.contains(QLatin1String("..")) || steps.contains(QLatin1String(".")))
        return {};
    return head + tail;
}

// True when `requestUrl` is a file in the folder of the file `documentUrl` or below it, both
// where they really are: a link in the folder to a file or a folder elsewhere leads out of it.
bool isInDocumentsFolder(const QUrl& documentUrl, const QUrl& requestUrl) {
    if (!documentUrl.isLocalFile() || !requestUrl.isLocalFile())
        return false;
    const QString folder = realPath(QFileInfo(documentUrl.toLocalFile()).absolutePath());
    const QString target = realPath(requestUrl.toLocalFile());
    if (folder.isEmpty() || target.isEmpty())
        return false;
    // The trailing slash keeps "/docs2/a" from counting as inside "/docs".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return target.startsWith(prefix);
}

} // namespace

bool LocalFilePolicy::allows(const QUrl& documentUrl, const QUrl& requestUrl, int resourceType,
                             int navigationType, const QUrl& requestDocument) {
    // For a whole-page navigation, user navigations and pages that are not local go through. A
    // local page that navigates by itself may reach only itself or files in its folder.
    if (resourceType == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
        if (isUserNavigation(navigationType) || !isLocalDocument(documentUrl))
            return true;
        // The document goes elsewhere by itself: only to its own folder.
        return requestUrl == documentUrl || isInDocumentsFolder(documentUrl, requestUrl);
    }
    // From here on the request is a subresource or a frame.
    if (!isLocalDocument(documentUrl))
        return true; // the engine keeps other origins away from local files itself
    if (isEngineInternal(requestUrl))
        return true;
    // The pane's own addresses: viewer resources are open to any local document. Any other
    // internal address is allowed only when it resolves to the requesting document itself.
    if (DocumentSchemeHandler::isInternal(requestUrl))
        return requestUrl.path().startsWith(QLatin1String("/viewer/")) ||
               (!requestDocument.isEmpty() && requestDocument == documentUrl);
    if (!requestUrl.isLocalFile())
        return false; // the network, and every other scheme
    // A pipe or a device is never read: the engine's read of a pipe nobody writes to would hold
    // one of its threads, and the program's exit, for good.
    if (!DocumentSchemeHandler::specialFileType(requestUrl).isEmpty())
        return false;
    // Only the listed kinds of load reach the folder test; every other kind is refused here.
    switch (resourceType) {
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeObject:
        // A frame shows no document that transforms itself (see isTransformedXml).
        if (DocumentSchemeHandler::isTransformedXml(requestUrl))
            return false;
        break;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
    case QWebEngineUrlRequestInfo::ResourceTypeSubResource:
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
    case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        break;
    default:
        return false; // fetches, workers, pings and the like
    }
    return isInDocumentsFolder(documentUrl, requestUrl);
}

void LocalFilePolicy::interceptRequest(QWebEngineUrlRequestInfo& info) {
    // The first-party URL is the document the request comes from (for a navigation of the
    // whole page that the user asked for, the new document itself).
    const QUrl document =
        handler_ ? handler_->publicUrl(info.firstPartyUrl()) : info.firstPartyUrl();
    // Empty unless the request is for a pane page or a "<page>/file" data address; allows compares
    // it with the document.
    const QUrl requestDocument = handler_ ? handler_->documentOf(info.requestUrl()) : QUrl();
    if (!allows(document, info.requestUrl(), info.resourceType(), info.navigationType(),
                requestDocument)) {
        qCDebug(lcPane) << "blocked" << info.requestUrl() << "requested by" << info.firstPartyUrl();
        // block(true) stops the request before it is made.
        info.block(true);
    }
}

QWebEngineProfile* createPaneProfile(QObject* parent, DocumentSchemeHandler** handlerOut) {
    DocumentSchemeHandler::registerScheme();
    // No storage name: an off-the-record profile that keeps everything in memory.
    auto* profile = new QWebEngineProfile(parent);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);

    // The handler and the interceptor are both children of the profile and are deleted with it.
    auto* handler = new DocumentSchemeHandler(profile);
    profile->installUrlSchemeHandler(DocumentSchemeHandler::kScheme, handler);
    // The policy gets the handler so it can map internal addresses back to their files.
    profile->setUrlRequestInterceptor(new LocalFilePolicy(handler, profile));

    QWebEngineSettings* s = profile->settings();
    // PDF documents show in the engine's viewer.
    s->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    // Local documents do not reach the network: they run no scripts of their own (the page
    // switches scripts off while it shows one), and LocalFilePolicy blocks every request of
    // theirs that is neither for a file of their own folder nor for the engine's own content
    // (data:, blob:, the viewers' resources). They may load their own frames and pictures,
    // which needs file access on.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // Pages do not open windows, read or write the clipboard, go full screen, capture the
    // screen, or raise the window.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);

    // Optional: a null handlerOut just skips handing the handler out.
    if (handlerOut)
        *handlerOut = handler;
    return profile;
}

} // namespace vd::pane
