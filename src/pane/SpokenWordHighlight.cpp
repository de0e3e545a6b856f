#include "pane/SpokenWordHighlight.h"

#include "pane/PaneLog.h"

#include "pane/PaneScripts.h"
#include "pane/WebBrowserEx.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace vd::pane {

namespace {

// The page's side (pane/follow.js).
QString pageScript() {
    return paneScript(QStringLiteral("follow.js"));
}

QString cssColour(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

QString jsString(const QString& text) {
    // A JSON string is a JavaScript string literal (U+2028 and U+2029 included, since ES2019).
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// What the page checks a copy it kept against, to know it for `text`: its length and a few
// short pieces of it, from its start to its end ({"length": n, "samples": [[at, piece], …]}).
QString textCheck(const QString& text) {
    constexpr int kSamples = 32;
    constexpr int kPiece = 8;
    QJsonArray samples;
    for (int n = 0; n <= kSamples; ++n) {
        const qsizetype at = std::max<qsizetype>(0, text.size() * n / kSamples - kPiece);
        samples.append(QJsonArray{double(at), text.mid(at, kPiece)});
    }
    const QJsonObject check{{QStringLiteral("length"), double(text.size())},
                            {QStringLiteral("samples"), samples}};
    return QString::fromUtf8(QJsonDocument(check).toJson(QJsonDocument::Compact));
}

QUrl withoutFragment(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment);
}

} // namespace

SpokenWordHighlight::SpokenWordHighlight(WebBrowserEx* pane, QObject* parent)
    : QObject(parent), pane_(pane) {
    setColours(kFill, kEdge);
    if (QWebEnginePage* page = pane ? pane->Document() : nullptr)
        connect(page, &QWebEnginePage::urlChanged, this, &SpokenWordHighlight::documentChanged);
}

void SpokenWordHighlight::setColours(const QColor& fill, const QColor& edge) {
    fill_ = cssColour(fill);
    edge_ = cssColour(edge);
}

void SpokenWordHighlight::documentChanged(const QUrl& url) {
    // A jump within the document (a link to one of its parts) keeps the reading.
    if (withoutFragment(url) == withoutFragment(document_))
        return;
    active_ = false;
    captured_ = false;
}

void SpokenWordHighlight::run(const QString& call, bool withScript) const {
    QWebEnginePage* page = pane_ ? pane_->Document() : nullptr;
    if (!page || pageScript().isEmpty())
        return;
    const QString source =
        withScript ? pageScript() + QLatin1Char('\n') + call
                   : QStringLiteral("window.__varedidaFollow && __varedidaFollow.") + call;
    page->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

void SpokenWordHighlight::captureCopy(bool article) {
    QWebEnginePage* page = pane_ ? pane_->Document() : nullptr;
    if (!page)
        return;
    ++id_;
    active_ = false;
    captured_ = true;
    document_ = page->url();
    run(QStringLiteral("__varedidaFollow.setColours('%1', '%2'); __varedidaFollow.capture(%3, %4);")
            .arg(fill_, edge_)
            .arg(id_)
            .arg(article ? QLatin1String("true") : QLatin1String("false")),
        true);
}

void SpokenWordHighlight::start(const QString& spokenText) {
    // Another text than the pane's copy just taken: the reading before it ends.
    if (!captured_) {
        stop();
        return;
    }
    captured_ = false;
    active_ = true;
    // A long text is most often the very copy the page just gave, which the page keeps until
    // the next capture: it is asked to take that (checked by its length and samples of it)
    // rather than have the text sent back, tens of megabytes on both sides for a long text.
    constexpr qsizetype kLongText = 65536;
    if (spokenText.size() >= kLongText) {
        buildMap(QStringLiteral("build(%1, null, %2)").arg(id_).arg(textCheck(spokenText)), id_,
                 spokenText);
        return;
    }
    sendText(spokenText, id_);
}

void SpokenWordHighlight::sendText(const QString& spokenText, int id) {
    // The text goes to the page escaped as a script's string, which takes a while for a long
    // text: it is made off the window's thread, so that neither the first word's sound nor the
    // window waits for it, and handed to the page when ready.
    QPointer<SpokenWordHighlight> self(this);
    QThreadPool::globalInstance()->start([self, id, spokenText] {
        QString call = QStringLiteral("build(%1, %2)").arg(id).arg(jsString(spokenText));
        QMetaObject::invokeMethod(
            qApp,
            [self, id, call = std::move(call)] {
                if (self && id == self->id_ && self->active_)
                    self->buildMap(call, id);
            },
            Qt::QueuedConnection);
    });
}

void SpokenWordHighlight::buildMap(const QString& call, int id, const QString& text) {
    // The page builds the map a piece at a time; each piece is asked for when the previous one
    // is done, so that the page answers other calls (the words) in between.
    QWebEnginePage* page = pane_ ? pane_->Document() : nullptr;
    if (!page || id != id_ || !active_)
        return;
    QPointer<SpokenWordHighlight> self(this);
    page->runJavaScript(
        QStringLiteral("window.__varedidaFollow ? __varedidaFollow.%1 : true").arg(call),
        QWebEngineScript::ApplicationWorld, [self, id, text](const QVariant& done) {
            if (!self)
                return;
            // The page has no such copy: the text itself is sent.
            if (done.typeId() == QMetaType::QString && done.toString() == QLatin1String("text?"))
                self->sendText(text, id);
            else if (!done.toBool())
                self->buildMap(QStringLiteral("proceed(%1)").arg(id), id);
        });
}

void SpokenWordHighlight::word(int start, int length) {
    if (!active_ || start < 0 || length <= 0)
        return;
    run(QStringLiteral("show(%1, %2, %3);").arg(id_).arg(start).arg(length));
}

void SpokenWordHighlight::stop() {
    captured_ = false;
    if (!active_)
        return;
    active_ = false;
    run(QStringLiteral("clear();"));
}

void SpokenWordHighlight::queryState(const std::function<void(const QString&)>& answer) const {
    QWebEnginePage* page = pane_ ? pane_->Document() : nullptr;
    if (!page) {
        answer(QString());
        return;
    }
    page->runJavaScript(QStringLiteral("window.__varedidaFollow ? "
                                       "JSON.stringify(__varedidaFollow.state()) : ''"),
                        QWebEngineScript::ApplicationWorld,
                        [answer](const QVariant& v) { answer(v.toString()); });
}

} // namespace vd::pane
