#include "say/SayInput.h"

#include "common/MarkdownSource.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <vector>

namespace vd::say {

namespace {

// A text larger than this is refused rather than read whole into memory.
constexpr qint64 kMaxBytes = qint64(256) << 20;

enum class Kind { Text, Html, Markdown };

struct Known {
    const char* suffix;
    Kind kind;
};

// Documents only the window's viewers read: their name, and the signature their bytes start
// with (so that a renamed one is recognised too).
struct ViewerOnly {
    const char* suffix;
    const char* name;
    QByteArray signature;
};

const ViewerOnly* viewerOnly(const QString& suffix, const QByteArray& bytes) {
    static const ViewerOnly documents[] = {
        {"pdf", "a PDF document", QByteArrayLiteral("%PDF-")},
        {"docx", "a Word document", QByteArrayLiteral("PK\x03\x04")},
        {"epub", "an EPUB book", QByteArrayLiteral("PK\x03\x04")},
        {"rtf", "an RTF document", QByteArrayLiteral("{\\rtf")},
    };
    for (const ViewerOnly& d : documents)
        if (suffix == QLatin1String(d.suffix))
            return &d;
    for (const ViewerOnly& d : documents)
        if (bytes.startsWith(d.signature) && d.signature != QByteArrayLiteral("PK\x03\x04"))
            return &d;
    return nullptr;
}

Kind kindOf(const QString& suffix) {
    static const Known known[] = {
        {"html", Kind::Html},      {"htm", Kind::Html},          {"xhtml", Kind::Html},
        {"md", Kind::Markdown},    {"markdown", Kind::Markdown}, {"mkd", Kind::Markdown},
        {"mdown", Kind::Markdown},
    };
    for (const Known& k : known)
        if (suffix == QLatin1String(k.suffix))
            return k.kind;
    return Kind::Text;
}

// The line and column (from 1) of byte `offset`.
QString placeOf(const QByteArray& bytes, qsizetype offset) {
    const qsizetype lineStart = bytes.lastIndexOf('\n', offset - 1) + 1;
    return QStringLiteral("line %1, byte %2")
        .arg(bytes.left(offset).count('\n') + 1)
        .arg(offset - lineStart + 1);
}

// The offset of the first byte that does not start a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points past U+10FFFF included), or -1.
qsizetype firstInvalidUtf8(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        unsigned lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else
            return i;
        if (i + more >= n) // cut short at the end
            return i;
        for (int k = 1; k <= more; ++k) {
            const unsigned t = b[i + k];
            if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF))
                return i;
        }
        i += more + 1;
    }
    return -1;
}

// A document's text as it reads: each block on a line of its own, and, with `numbered`, the
// items of a numbered list with their numbers ("3. "), which the document draws and its plain
// text leaves out.
QString readableText(const QTextDocument& doc, bool numbered = true) {
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString line = block.text();
        if (QTextList* list = block.textList();
            numbered && list && list->format().style() <= QTextListFormat::ListDecimal) {
            const QString number = list->itemText(block);
            if (!number.isEmpty())
                line = number + QLatin1Char(' ') + line;
        }
        lines << line;
    }
    // As the plain text writes them: a no-break space as a space, line separators as breaks.
    return lines.join(QLatin1Char('\n'))
        .replace(QChar::Nbsp, QLatin1Char(' '))
        .replace(QChar::LineSeparator, QLatin1Char('\n'));
}

} // namespace

QString textOf(const QByteArray& bytes, const QString& name) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (const ViewerOnly* d = viewerOnly(suffix, bytes.left(8)))
        throw InputError(QStringLiteral("%1 is %2, which only Varedida's window can read: open "
                                        "it there, or give its text as a text file")
                             .arg(name, QLatin1String(d->name)));
    // Text has no NUL bytes; most binary files have many.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        throw InputError(QStringLiteral("%1 is not a text file (it holds binary data at %2)")
                             .arg(name, placeOf(bytes, nul)));
    if (const qsizetype bad = firstInvalidUtf8(bytes); bad >= 0)
        throw InputError(QStringLiteral("%1 is not UTF-8 text (invalid bytes at %2); convert it "
                                        "to UTF-8 first, for example with iconv")
                             .arg(name, placeOf(bytes, bad)));
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    switch (kindOf(suffix)) {
    case Kind::Html: {
        QTextDocument doc;
        doc.setHtml(text);
        // Qt's reader of HTML numbers every list from 1: a page that numbers a list otherwise
        // is read without numbers rather than with wrong ones.
        static const QRegularExpression otherNumbers(
            QStringLiteral("<(ol|li)\\b[^>]*\\b(start|value|reversed)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        return readableText(doc, !text.contains(otherNumbers));
    }
    case Kind::Markdown: {
        QTextDocument doc;
        doc.setMarkdown(readableMarkdown(text),
                        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                        QTextDocument::MarkdownNoHTML));
        return readableText(doc);
    }
    case Kind::Text:
        break;
    }
    return text;
}

QString readInput(const QString& path) {
    QFile file;
    QString name = path;
    if (path == QLatin1String("-")) {
        name = QStringLiteral("standard input");
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw InputError(QStringLiteral("cannot read standard input"));
    } else {
        const QFileInfo info(path);
        if (!info.exists())
            throw InputError(QStringLiteral("%1: no such file").arg(path));
        if (info.isDir())
            throw InputError(QStringLiteral("%1 is a folder, not a file").arg(path));
        if (info.size() > kMaxBytes)
            throw InputError(QStringLiteral("%1 is too large to speak (over 256 MB)").arg(path));
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            throw InputError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    // Read to the end of the file, whatever it is (a pipe, a process's output, a device), in
    // pieces kept apart until the end, so that an endless one is refused at the bound without
    // holding more than that.
    std::vector<QByteArray> pieces;
    qint64 total = 0;
    for (;;) {
        QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (total > kMaxBytes)
            throw InputError(QStringLiteral("%1 is too large to speak (over 256 MB)").arg(name));
        pieces.push_back(std::move(chunk));
    }
    if (file.error() != QFileDevice::NoError)
        throw InputError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
    QByteArray bytes;
    bytes.reserve(total);
    for (QByteArray& piece : pieces) {
        bytes += piece;
        piece = QByteArray();
    }
    return textOf(bytes, name);
}

} // namespace vd::say
