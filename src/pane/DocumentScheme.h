#pragma once

// The pane's own URL scheme, the policy for local documents, and the pane's browser profile.

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

class QFileInfo;
class QWebEngineProfile;

namespace vd::pane {

// The pane's own URL scheme. It serves pages for documents that the engine would not show as
// the reader needs them:
//  - the source text of an XML file, as plain text, so that select-all and copy give the
//    file's own markup;
//  - a Markdown file, rendered;
//  - a viewer of ours for PDF, Word (DOCX), EPUB and RTF documents: a page whose scripts (ours
//    and the libraries in the data folder's viewers/ folder) show the document as text in the
//    page, so that select-all, copy and a selection work on it as on any page; and one for long
//    plain texts (see kLongPlainText);
//  - a page of ours saying that a file cannot be shown, and why, in place of a download.
// Each such page has a URL of this scheme ("varedida-doc:/source/3"), handed out by the handler
// for one document; the pane reports the document's own URL instead (publicUrl). A viewer page
// reads its document's bytes at its own URL plus "/file" ("varedida-doc:/pdf/4/file") and its
// scripts under "varedida-doc:/viewer/".
class DocumentSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* kScheme = "varedida-doc";

    // Registers the scheme with the engine. Call before the first browser is created; the
    // pane's constructor does it, and it may be called again.
    static void registerScheme();

    explicit DocumentSchemeHandler(QObject* parent = nullptr);

    // The page that says `url` cannot be shown; `mimeType` is the type the engine found.
    QUrl unshownUrlFor(const QUrl& url, const QString& mimeType);
    // The page of ours the pane shows for the local file `fileUrl` in place of the file
    // itself: a page saying why it is not shown (a pipe or a device; binary data named as
    // plain text, which the engine would show as garbage; a text too large to show), or the
    // file's page (source text, rendered Markdown, a viewer); empty for files the engine shows
    // itself.
    QUrl pageFor(const QUrl& fileUrl);
    // The document's own URL for a page of this scheme; any other URL unchanged.
    QUrl publicUrl(const QUrl& url) const;
    // The document a URL of this scheme belongs to: the document of a page handed out, or of
    // the bytes a viewer page reads ("…/file"); empty for the viewers' shared scripts and for
    // any other URL.
    QUrl documentOf(const QUrl& url) const;
    static bool isInternal(const QUrl& url);
    // True for a URL of this scheme that this handler handed out.
    bool isKnown(const QUrl& url) const;
    // True for the pane's pages that say a file cannot be shown, or is too large to show.
    bool isUnshownPage(const QUrl& url) const;

    // True for local files that the pane shows as their source text.
    static bool isSourceTextFile(const QUrl& url);
    // True for local Markdown files, which the pane shows rendered.
    static bool isMarkdownFile(const QUrl& url);
    // The viewer of ours for a local file by its name ("pdf", "docx", "epub" or "rtf"), empty
    // for others (a long plain text's viewer, "text", goes by the file's size: see pageFor).
    static QString viewerFor(const QUrl& url);
    // True for a viewer page's URL: the pages of this scheme that run scripts.
    static bool isViewerPage(const QUrl& url);
    // True for the page of the viewer of ours for long plain texts (a text too large to show
    // shows its first part there too).
    static bool isLongTextPage(const QUrl& url);
    // True for a local file the engine would show as an XML document transformed by a style
    // sheet program (an "xml-stylesheet" instruction of a type other than CSS before its first
    // element). Such a program reads other files and writes links of its own, as a script
    // would; the pane shows these files as their source text instead.
    static bool isTransformedXml(const QUrl& url);
    // True for local files that the pane shows through a page of its own (source text,
    // rendered Markdown, a viewer), and the address of that page.
    static bool isHandledFile(const QUrl& url);
    QUrl handledUrlFor(const QUrl& fileUrl);
    // For a local file that is neither a regular file nor a folder (a named pipe, a device, a
    // socket, or a link to one), its type ("inode/fifo", "inode/chardevice", …); empty for
    // anything else. Such a file is never read: reading may never end (a pipe nobody writes
    // to) or never stop (/dev/zero).
    static QString specialFileType(const QUrl& url);
    // The largest text file the pane shows (plain text, XML source, Markdown): the engine takes
    // memory many times a text's size to lay it out, and a far larger text leaves the page's
    // process out of memory. A larger file gets a page that offers its first part
    // (kFirstPartBytes) and names the command-line reader for the whole.
    static constexpr qint64 kLargestShownText = 16 * 1024 * 1024;
    static constexpr qint64 kFirstPartBytes = 4 * 1024 * 1024;
    // A plain-text file longer than this is shown by the viewer of ours for long texts, which
    // has the engine lay out only the part of it near the view (a select-all of the whole
    // included) and serves its copy from the text itself, in place of the engine's page of the
    // file laid out whole.
    static constexpr qint64 kLongPlainText = 256 * 1024;
    static bool isTooLargeToShow(const QUrl& url);
    // The same, as words for a message: "a pipe (inode/fifo)"; empty for anything else.
    static QString specialFileDescription(const QString& path);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The text of the page that says a file cannot be shown (HTML).
    static QString unshownPageHtml(const QUrl& url, const QString& mimeType);
    // The text of the page that says a text file is too large to show, with a link to
    // `firstPart`, the page of its first part.
    static QString tooLargePageHtml(const QUrl& url, const QUrl& firstPart);
    // The text of a file that declares or marks its encoding, decoded; UTF-8 otherwise.
    static QString decodeSourceText(const QByteArray& data);
    // A Markdown text as a page: CommonMark with GitHub's tables, task lists and strike-through.
    // HTML inside the text is left out, so nothing of it runs; pictures and links are resolved
    // against the file's folder (and reach no further than any local document's).
    static QString markdownPageHtml(const QString& markdown, const QUrl& fileUrl);
    // The page of the viewer `viewer` for the file `fileUrl`, whose bytes it reads at
    // `fileData`. Its scripts come from this scheme only: nothing the document holds can run.
    static QString viewerPageHtml(const QString& viewer, const QUrl& fileUrl, const QUrl& fileData);

private:
    enum class Kind { Source, Markdown, Viewer, Unshown, TooLarge, FirstPart };
    // How a local file is shown through a page of this scheme, by its name's ending: as source
    // text, rendered Markdown, or in a viewer of ours (named); null for other files.
    struct Handled {
        const char* suffix;
        Kind kind;
        const char* viewer;
    };
    static const Handled* handledAs(const QUrl& url);
    // Too large to show: a file over the bound that is shown as text (handled as `h`).
    static bool tooLargeToShow(const QFileInfo& file, const Handled* h);
    struct Entry {
        Kind kind;
        QUrl url;
        QString mimeType; // for Unshown: the type found; for Viewer: the viewer's name
    };
    QUrl urlFor(Kind kind, const QUrl& url, const QString& mimeType);
    void serveViewerFile(QWebEngineUrlRequestJob* job, const QString& relativePath);
    void serveDocumentFile(QWebEngineUrlRequestJob* job, const Entry& entry);
    // The first part of a text too large to show, as UTF-8 text, up to the end of a line.
    void serveFirstPart(QWebEngineUrlRequestJob* job, const Entry& entry);
    const Entry* entryFor(const QUrl& internalUrl) const;

    QHash<QString, Entry> entries_; // key: the internal URL's path ("/source/3")
};

// True for a document opened from the disk (a file: URL) and for the pane's own pages: the
// documents that run no page scripts and may not reach the network.
bool isLocalDocument(const QUrl& url);

// Keeps local documents (files and the pane's own pages) to themselves. Such a document may load
// the frames, pictures, style sheets, scripts and media that lie in its own folder or below it,
// plus the engine's own resources (data:, blob:, about:, the viewers' chrome: pages); it may not
// load other local files, nor fetch files, nor request anything from the network. Of the
// navigations of the whole page, those the user asks for (a typed address, a link, back and
// forward, reload) go anywhere; those the document starts by itself (a refresh, a redirect, a
// form) stay in its folder. Documents from the web are left to the engine's own rules.
class LocalFilePolicy : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    // `handler` tells which file a page of the pane's own stands for (a rendered Markdown
    // file): such a page is held to that file's folder.
    explicit LocalFilePolicy(const DocumentSchemeHandler* handler, QObject* parent = nullptr)
        : QWebEngineUrlRequestInterceptor(parent), handler_(handler) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // The decision on its own: may a document at `documentUrl` load `requestUrl` as a resource
    // of `resourceType`, asked for by a navigation of `navigationType`
    // (QWebEngineUrlRequestInfo's enumerations)? For a page of the pane's own scheme,
    // `requestDocument` is the document it belongs to (DocumentSchemeHandler::documentOf): a
    // document loads only its own such pages, and the viewers' shared scripts.
    // Files are judged where they are: links in a path are followed first.
    static bool allows(const QUrl& documentUrl, const QUrl& requestUrl, int resourceType,
                       int navigationType, const QUrl& requestDocument = {});

private:
    const DocumentSchemeHandler* handler_;
};

// A private, memory-only browser profile for one pane: the scheme handler and the file policy
// installed, downloads left to the pane, and the settings a reader of local documents needs.
QWebEngineProfile* createPaneProfile(QObject* parent, DocumentSchemeHandler** handler);

} // namespace vd::pane
