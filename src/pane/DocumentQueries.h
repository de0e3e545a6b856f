#pragma once

// Queries over the documents and frames of the page shown in the pane: links, pictures, frames.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

class QJsonObject;
class QWebEnginePage;

namespace vd::pane {

// A link of a document: the element's resolved address (`a.href`) and its innerText.
struct PaneLink {
    QString href;
    QString text;
};

// A picture of a document: its resolved address (`img.src`).
struct PaneImage {
    QString src;
};

// A plain value snapshot of one document of the page (the main document or a frame's).
struct PaneDocument {
    QString URL;
    QString title;
    int frameCount = 0; // the document's own frame elements (iframe, frame)
    QList<PaneLink> links;
    QList<PaneImage> images;
    // False for a frame of another origin, which the engine does not let the page read: only
    // its address is known (the frame element's src).
    bool readable = true;
};

// A frame window of the page: its name and the address of the document it shows.
struct PaneFrame {
    QString name;
    QString URL;
    bool readable = true; // as PaneDocument::readable
};

// A failed query, passed on to the caller with a number that tells the kind of failure.
class PaneQueryError : public std::runtime_error {
public:
    enum Number {
        NoAnswer = 1,   // no answer in time, none at all (the page moved on), or no page
        BadAnswer = 2,  // the page's answer could not be read
        WalkFailed = 3, // the walk of the page or of a frame failed
        OutOfRange = 9, // a position outside the list
        BadIndex = 13,  // an index that is neither a name nor a position
    };
    PaneQueryError(Number number, const QString& message);
    int number() const { return number_; }

private:
    Number number_;
};

// Queries over the documents and frames of the page shown in the pane.
//
// The page's own scripts may be switched off (local documents), so the walk runs as a script of
// ours in the isolated script world (QWebEngineScript::ApplicationWorld), from the main frame:
// it follows the frame elements (iframe, frame) of each document in document order into their
// documents. A frame whose document the engine does not let us read (another origin) is listed
// with what its element says (its src and name attribute), as not readable, and not entered.
//
// Documents() and Frames() are snapshots taken when first asked for and kept until the matching
// Refresh call: a navigation of the page does not change them.
//
// Each snapshot is one script call; the wait for its answer lets events run and ends after
// `timeoutMs`. A page that does not answer in that time (stuck in a script) fails the query.
class DocumentQueries {
public:
    explicit DocumentQueries(QWebEnginePage* page, int timeoutMs = 5000);

    // The main document first, then each frame's document followed by the documents of its own
    // frames (depth first, in frame order). Taken first when there is none.
    const QList<PaneDocument>& Documents();
    // Every frame window: for each frame of the main document in order, the frame and then the
    // frames inside it (depth first). Taken first when there is none; throws PaneQueryError when
    // that fails.
    const QList<PaneFrame>& Frames();

    // Takes the documents' snapshot again. Reports no errors: a document whose frames cannot be
    // walked lists those read before the failure and skips the rest; a page that does not
    // answer leaves the list empty and not taken, so that the next Documents() asks again.
    void RefreshDocuments();
    // Takes the frames' snapshot again; throws PaneQueryError when the page does not answer or a
    // frame cannot be walked, and then keeps the previous snapshot.
    void RefreshFrames();

    // Text: the first document whose URL is exactly that text. Number: the 1-based position in
    // Documents(). No document (nullopt) for anything else, and on any error; none is reported.
    std::optional<PaneDocument> DocumentX(const QVariant& index);
    // Text: the first frame of that name; nullopt when no frame has it. Number: the 1-based
    // position in Frames(); a position outside the list throws PaneQueryError::OutOfRange.
    // Any other index throws PaneQueryError::BadIndex; a failed snapshot passes its error on.
    std::optional<PaneFrame> Frame(const QVariant& index);

    // A new list of the links of every document in Documents(), in order. With
    // `GetUniqueLinks`, an address is listed once: the first link of it, addresses compared
    // without regard to letter case. Errors are ignored (no documents, no links).
    QList<PaneLink> Links(bool GetUniqueLinks = false);
    // The same over pictures; in the unique mode a picture is keyed by its src, compared
    // without regard to letter case.
    QList<PaneImage> Images(bool GetUniqueImages = false);

    // Adds each link of each document whose address `colLink` does not hold yet (compared
    // without regard to letter case) to `colLink`, and its text to `colLinkText` at the same
    // time, so that the two lists stay aligned. Returns how many this call added.
    int GetDistinctLinks(QStringList& colLink, QStringList& colLinkText);

private:
    // Runs the walk in the page and returns the main document's tree (each document with its
    // frames under "frames"); with `withContent` the documents carry their links and pictures.
    QJsonObject walk(bool withContent);

    QPointer<QWebEnginePage> page_;
    int timeoutMs_;
    QList<PaneDocument> documents_;
    QList<PaneFrame> frames_;
    bool documentsTaken_ = false;
    bool framesTaken_ = false;
};

} // namespace vd::pane
