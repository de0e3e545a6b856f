#include "pane/DocumentQueries.h"

#include "common/WaitFor.h"
#include "pane/DocumentScheme.h"
#include "pane/PaneLog.h"
#include "pane/PanePage.h"
#include "pane/PaneScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <cmath>
#include <memory>

namespace vd::pane {

namespace {

// The pane's own pages stand for another document (an XML file shown as its source text): they
// are reported by that document's address, as the pane reports them everywhere.
QString publicAddress(QWebEnginePage* page, const QString& url) {
    auto* panePage = qobject_cast<PanePage*>(page);
    if (!panePage || !url.startsWith(QLatin1String(DocumentSchemeHandler::kScheme)))
        return url;
    const QUrl engineUrl(url);
    return DocumentSchemeHandler::isInternal(engineUrl) ? panePage->publicUrl(engineUrl).toString()
                                                        : url;
}

PaneDocument documentOf(QWebEnginePage* page, const QJsonObject& node) {
    PaneDocument doc;
    doc.URL = publicAddress(page, node.value(QLatin1String("url")).toString());
    doc.readable = node.value(QLatin1String("readable")).toBool(true);
    doc.title = node.value(QLatin1String("title")).toString();
    doc.frameCount = node.value(QLatin1String("frameCount")).toInt();
    for (const QJsonValue& link : node.value(QLatin1String("links")).toArray()) {
        const QJsonObject l = link.toObject();
        doc.links.append(
            {l.value(QLatin1String("href")).toString(), l.value(QLatin1String("text")).toString()});
    }
    for (const QJsonValue& image : node.value(QLatin1String("images")).toArray())
        doc.images.append({image.toObject().value(QLatin1String("src")).toString()});
    return doc;
}

QJsonArray framesOf(const QJsonObject& node) {
    return node.value(QLatin1String("frames")).toArray();
}

// Depth first: the document, then each of its frames' documents with theirs.
void addDocuments(QWebEnginePage* page, const QJsonObject& node, QList<PaneDocument>& out) {
    out.append(documentOf(page, node));
    for (const QJsonValue& frame : framesOf(node))
        addDocuments(page, frame.toObject(), out);
}

// Depth first: each frame of the document, then the frames inside it.
void addFrames(QWebEnginePage* page, const QJsonObject& node, QList<PaneFrame>& out) {
    if (node.contains(QLatin1String("error")))
        throw PaneQueryError(PaneQueryError::WalkFailed,
                             QStringLiteral("the frames of %1 cannot be read: %2")
                                 .arg(node.value(QLatin1String("url")).toString(),
                                      node.value(QLatin1String("error")).toString()));
    for (const QJsonValue& value : framesOf(node)) {
        const QJsonObject frame = value.toObject();
        out.append({frame.value(QLatin1String("name")).toString(),
                    publicAddress(page, frame.value(QLatin1String("url")).toString()),
                    frame.value(QLatin1String("readable")).toBool(true)});
        addFrames(page, frame, out);
    }
}

// The 1-based position a numeric index gives; nullopt for an index that is not a whole number.
std::optional<qint64> positionOf(const QVariant& index) {
    switch (index.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return index.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = index.toDouble();
        if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
            return qint64(value);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool isText(const QVariant& index) {
    return index.typeId() == QMetaType::QString;
}

// Adds `key` to `seen`, letter case aside; false when it was there.
bool insertNew(QSet<QString>& seen, const QString& key) {
    const QString folded = key.toCaseFolded();
    if (seen.contains(folded))
        return false;
    seen.insert(folded);
    return true;
}

} // namespace

PaneQueryError::PaneQueryError(Number number, const QString& message)
    : std::runtime_error(message.toStdString()), number_(number) {}

DocumentQueries::DocumentQueries(QWebEnginePage* page, int timeoutMs)
    : page_(page), timeoutMs_(timeoutMs) {}

// The walk (pane/walk.js), run in the isolated script world of the main frame, is called with
// true when the documents' links and pictures are wanted. It answers with the main document's tree
// as JSON text:
//   {url, title, frameCount, links: [{href, text}], images: [{src}],
//    frames: [{name, url, readable, ...the frame's document when readable}], error?}
// An exception while a document's frames are walked ends that document's walk: the frames read
// so far stay, and the document carries the message under "error". An exception outside that
// answers {failed: message}.
//
// Reading frames: the script world of the main frame reaches a frame's document through the
// frame element's contentDocument whenever the page itself could. For local pages that holds for
// frames of files, because the pane's profile lets file pages read other files
// (LocalContentCanAccessFileUrls; with it off, each file is an origin of its own and all its
// frames are unread), and for about:blank and srcdoc frames. A data: frame and a sandboxed frame
// have origins of their own, so contentDocument is null there, as it is for a frame of another
// web site.
QJsonObject DocumentQueries::walk(bool withContent) {
    if (!page_)
        throw PaneQueryError(PaneQueryError::NoAnswer, QStringLiteral("there is no page"));
    // Shared with the callback: an answer that comes after the wait gave up must not write into
    // this call's finished frame.
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    page_->runJavaScript(paneScript(QStringLiteral("walk.js")) +
                             QStringLiteral("(%1)").arg(withContent ? QLatin1String("true")
                                                                    : QLatin1String("false")),
                         QWebEngineScript::ApplicationWorld, [answer](const QVariant& value) {
                             answer->value = value;
                             answer->done = true;
                         });
    vd::waitUntil([&] { return answer->done || !page_; }, timeoutMs_);
    if (!answer->done)
        throw PaneQueryError(
            PaneQueryError::NoAnswer,
            QStringLiteral("the page did not answer within %1 ms").arg(timeoutMs_));
    // A navigation during the call answers with nothing.
    if (answer->value.typeId() != QMetaType::QString)
        throw PaneQueryError(PaneQueryError::NoAnswer, QStringLiteral("the page gave no answer"));
    QJsonParseError parseError;
    const QJsonDocument json =
        QJsonDocument::fromJson(answer->value.toString().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        throw PaneQueryError(PaneQueryError::BadAnswer,
                             QStringLiteral("the page's answer is not a document: %1")
                                 .arg(parseError.errorString()));
    const QJsonObject tree = json.object();
    if (tree.contains(QLatin1String("failed")))
        throw PaneQueryError(PaneQueryError::WalkFailed,
                             QStringLiteral("the page cannot be read: %1")
                                 .arg(tree.value(QLatin1String("failed")).toString()));
    return tree;
}

const QList<PaneDocument>& DocumentQueries::Documents() {
    if (!documentsTaken_)
        RefreshDocuments();
    return documents_;
}

const QList<PaneFrame>& DocumentQueries::Frames() {
    if (!framesTaken_)
        RefreshFrames();
    return frames_;
}

void DocumentQueries::RefreshDocuments() {
    documents_.clear();
    documentsTaken_ = false;
    try {
        const QJsonObject tree = walk(true);
        addDocuments(page_, tree, documents_);
        documentsTaken_ = true;
    } catch (const PaneQueryError& e) {
        qCDebug(lcPane) << "the documents of the page could not be read:" << e.what();
    }
}

void DocumentQueries::RefreshFrames() {
    const QJsonObject tree = walk(false);
    QList<PaneFrame> frames;
    addFrames(page_, tree, frames);
    frames_ = std::move(frames);
    framesTaken_ = true;
}

std::optional<PaneDocument> DocumentQueries::DocumentX(const QVariant& index) {
    const QList<PaneDocument>& documents = Documents();
    if (isText(index)) {
        const QString url = index.toString();
        for (const PaneDocument& doc : documents)
            if (doc.URL == url)
                return doc;
        return std::nullopt;
    }
    const std::optional<qint64> position = positionOf(index);
    if (!position || *position < 1 || *position > documents.size())
        return std::nullopt;
    return documents.at(*position - 1);
}

std::optional<PaneFrame> DocumentQueries::Frame(const QVariant& index) {
    const QList<PaneFrame>& frames = Frames();
    if (isText(index)) {
        const QString name = index.toString();
        for (const PaneFrame& frame : frames)
            if (frame.name == name)
                return frame;
        return std::nullopt;
    }
    const std::optional<qint64> position = positionOf(index);
    if (!position)
        throw PaneQueryError(PaneQueryError::BadIndex,
                             QStringLiteral("a frame is chosen by its name or its position"));
    if (*position < 1 || *position > frames.size())
        throw PaneQueryError(
            PaneQueryError::OutOfRange,
            QStringLiteral("there is no frame %1 of %2").arg(*position).arg(frames.size()));
    return frames.at(*position - 1);
}

QList<PaneLink> DocumentQueries::Links(bool GetUniqueLinks) {
    QList<PaneLink> links;
    QSet<QString> seen;
    for (const PaneDocument& doc : Documents())
        for (const PaneLink& link : doc.links)
            if (!GetUniqueLinks || insertNew(seen, link.href))
                links.append(link);
    return links;
}

QList<PaneImage> DocumentQueries::Images(bool GetUniqueImages) {
    QList<PaneImage> images;
    QSet<QString> seen; // keyed by the picture's src
    for (const PaneDocument& doc : Documents())
        for (const PaneImage& image : doc.images)
            if (!GetUniqueImages || insertNew(seen, image.src))
                images.append(image);
    return images;
}

int DocumentQueries::GetDistinctLinks(QStringList& colLink, QStringList& colLinkText) {
    QSet<QString> seen;
    for (const QString& href : std::as_const(colLink))
        seen.insert(href.toCaseFolded());
    int added = 0;
    for (const PaneDocument& doc : Documents())
        for (const PaneLink& link : doc.links)
            if (insertNew(seen, link.href)) {
                colLink.append(link.href);
                colLinkText.append(link.text);
                ++added;
            }
    return added;
}

} // namespace vd::pane
