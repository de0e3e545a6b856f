/*
 * Turns Markdown source into the text a reader should get. readableMarkdown first strips an
 * opening metadata block, then withHtmlAsText removes raw HTML while keeping fenced and indented
 * code, code spans and backslash escapes as written. withHtmlAsText carries its fence, skipping
 * and indentation state from line to line, so a comment, script or style can span lines. An img
 * tag becomes its escaped alt text, br becomes a space, and every other tag is dropped.
 */
#include "common/MarkdownSource.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

namespace vd {

namespace {

constexpr int kMaxLines = 500; // metadata longer than this is more likely text

bool isMetadataLine(const QString& line, bool toml) {
    // Blank, indented and '#' lines count as metadata in either format; the patterns below decide
    // the rest.
    if (line.trimmed().isEmpty() || line.front().isSpace() || line.startsWith(QLatin1Char('#')))
        return true;
    static const QRegularExpression yaml(QStringLiteral(R"(^([\w.-]+|"[^"]*"|'[^']*')\s*:(\s|$))"));
    static const QRegularExpression yamlItem(QStringLiteral(R"(^-(\s|$))"));
    static const QRegularExpression tomlKey(QStringLiteral(R"(^([\w.-]+|"[^"]*")\s*=)"));
    static const QRegularExpression tomlTable(QStringLiteral(R"(^\[\[?[^\]]+\]\]?\s*$)"));
    if (toml)
        return tomlKey.match(line).hasMatch() || tomlTable.match(line).hasMatch();
    return yaml.match(line).hasMatch() || yamlItem.match(line).hasMatch();
}

} // namespace

// Works on the text with its BOM removed, but returns the original `markdown` whenever no closed
// block is found.
QString withoutFrontMatter(const QString& markdown) {
    const bool bom = markdown.startsWith(QChar(0xFEFF));
    const QString text = bom ? markdown.mid(1) : markdown;
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0)
        return markdown;
    const QString opening = text.left(lineEnd).trimmed();
    const bool toml = opening == QLatin1String("+++");
    if (opening != QLatin1String("---") && !toml)
        return markdown;
    int lines = 0;
    for (qsizetype start = lineEnd + 1; start < text.size() && lines < kMaxLines; ++lines) {
        lineEnd = text.indexOf(QLatin1Char('\n'), start);
        if (lineEnd < 0)
            lineEnd = text.size();
        QString line = text.mid(start, lineEnd - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // The closing line must match the opening fence after trimming; YAML also accepts "...".
        if (trimmed == opening || (!toml && trimmed == QLatin1String("...")))
            return text.mid(std::min(lineEnd + 1, text.size()));
        if (!isMetadataLine(line, toml))
            return markdown;
        start = lineEnd + 1;
    }
    return markdown; // never closed: not a metadata block
}

namespace {

// Markdown's own punctuation in a text that came out of HTML, escaped so that it stays text.
QString markdownEscaped(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (QStringView(u"\\`*_[]<>#!|~").contains(c))
            out += QLatin1Char('\\');
        out += c == QLatin1Char('\n') ? QLatin1Char(' ') : c;
    }
    return out;
}

QString attribute(const QString& attributes, const QString& name) {
    // The value is double-quoted, single-quoted or bare. Only one of groups 2–4 captures, so
    // joining them yields that value.
    static const QRegularExpression re(
        QStringLiteral(R"re((?:^|\s)([\w:-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))re"));
    for (auto it = re.globalMatch(attributes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Names match case-insensitively and the first match wins: with `alt='x' src=y`, "alt"
        // gives "x". A missing attribute gives empty.
        if (m.captured(1).compare(name, Qt::CaseInsensitive) == 0)
            return m.captured(2) + m.captured(3) + m.captured(4);
    }
    return {};
}

} // namespace

QString withHtmlAsText(const QString& markdown) {
    // Matches an opening or closing tag with an optional self-closing slash. Any attributes must
    // begin with whitespace. A '<' followed by a space or a digit is not a tag, so "a < b" stays.
    static const QRegularExpression tag(
        QStringLiteral(R"(<(/?)([A-Za-z][A-Za-z0-9-]*)((?:\s[^<>]*)?)/?>)"));
    QString out;
    out.reserve(markdown.size());
    // Up to three spaces, then a bullet or a number of 1–9 digits with '.' or ')', then whitespace
    // or the end of the line.
    static const QRegularExpression listItem(QStringLiteral(R"(^ {0,3}([-+*]|\d{1,9}[.)])(\s|$))"));
    QString fence;        // the fence of the code block we are in ("```", "~~~~"), if any
    QString skippedUntil; // inside a comment ("-->"), a script or a style ("</script>")
    // What the lines before say of an indented line: after a blank line or an indented code
    // line, and outside a list, it is code too.
    bool afterBlank = true;
    bool inCode = false;
    bool inList = false;
    // Lines are joined back with '\n' in the loop, so the output has as many lines as the input,
    // and any '\r' stays on its line.
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QString& line = lines[l];
        if (l > 0)
            out += QLatin1Char('\n');
        const QString lead = line.trimmed();
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' '))
            ++indent;
        // A fence counts only outside skipped HTML and with at most three leading spaces.
        if (skippedUntil.isEmpty() && indent <= 3 &&
            (lead.startsWith(QLatin1String("```")) || lead.startsWith(QLatin1String("~~~")))) {
            qsizetype run = 0;
            while (run < lead.size() && lead[run] == lead[0])
                ++run;
            if (fence.isEmpty())
                fence = lead.left(run);
            else if (lead[0] == fence[0] && run >= fence.size() && lead.size() == run)
                fence.clear();
            out += line;
            continue;
        }
        if (!fence.isEmpty()) {
            out += line;
            continue;
        }
        if (skippedUntil.isEmpty()) {
            const bool blank = lead.isEmpty();
            const bool indented = indent >= 4 || line.startsWith(QLatin1Char('\t'));
            // An indented line is code when it is not blank, not in a list, and follows a blank
            // line or another code line. A blank line clears inCode but sets afterBlank, so the
            // next indented line is code again.
            inCode = !blank && indented && !inList && (afterBlank || inCode);
            // Only non-blank, unindented lines that are not code set inList, so a list carries
            // through blank and indented lines until a plain paragraph line ends it.
            if (!blank && !indented && !inCode)
                inList = listItem.match(line).hasMatch();
            afterBlank = blank;
            if (inCode) {
                out += line;
                continue;
            }
        }
        for (qsizetype i = 0; i < line.size();) {
            if (!skippedUntil.isEmpty()) {
                // When the terminator is not on this line, the rest of the line is dropped and
                // skipping goes on at the next line.
                const qsizetype end = line.indexOf(skippedUntil, i, Qt::CaseInsensitive);
                if (end < 0)
                    break;
                i = end + skippedUntil.size();
                skippedUntil.clear();
                continue;
            }
            const QChar c = line[i];
            if (c == QLatin1Char('`')) {
                // A code span, kept as written up to the closing run of as many backticks.
                qsizetype run = 0;
                while (i + run < line.size() && line[i + run] == c)
                    ++run;
                const QString ticks(run, c);
                // With no closing run on this line, only the opening backticks are copied and
                // scanning goes on after them.
                const qsizetype close = line.indexOf(ticks, i + run);
                const qsizetype end = close < 0 ? i + run : close + run;
                out += line.mid(i, end - i);
                i = end;
                continue;
            }
            // Both characters are copied, so "\<" is never read as the start of a tag.
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                out += line.mid(i, 2);
                i += 2;
                continue;
            }
            if (c != QLatin1Char('<')) {
                out += c;
                ++i;
                continue;
            }
            if (line.mid(i, 4) == QLatin1String("<!--")) {
                skippedUntil = QStringLiteral("-->");
                i += 4;
                continue;
            }
            const QRegularExpressionMatch m =
                tag.match(line, i, QRegularExpression::NormalMatch,
                          QRegularExpression::AnchorAtOffsetMatchOption);
            // A '<' that does not start a tag stays as text.
            if (!m.hasMatch()) {
                out += c;
                ++i;
                continue;
            }
            const QString name = m.captured(2).toLower();
            // Only an opening script or style starts skipping; their closing tags, like every
            // other tag, are simply dropped.
            if (m.captured(1).isEmpty() &&
                (name == QLatin1String("script") || name == QLatin1String("style")))
                skippedUntil = QStringLiteral("</") + name;
            else if (name == QLatin1String("img"))
                out += markdownEscaped(attribute(m.captured(3), QStringLiteral("alt")));
            else if (name == QLatin1String("br"))
                out += QLatin1Char(' ');
            i += m.capturedLength();
            // Looks for the closing tag on the same line and skips through its '>': in
            // `<script>x</script >y`, only "y" is left. When there is no closing tag on this line,
            // '>' is appended so that later lines search for the whole "</script>".
            if (!skippedUntil.isEmpty() && skippedUntil.startsWith(QLatin1String("</"))) {
                // The rest of the closing tag goes with it.
                const qsizetype end = line.indexOf(skippedUntil, i, Qt::CaseInsensitive);
                if (end >= 0) {
                    const qsizetype gt = line.indexOf(QLatin1Char('>'), end);
                    i = gt < 0 ? line.size() : gt + 1;
                    skippedUntil.clear();
                } else {
                    skippedUntil += QLatin1Char('>');
                }
            }
        }
    }
    return out;
}

// Front matter goes first, so its fences and values are never scanned as HTML.
QString readableMarkdown(const QString& markdown) {
    return withHtmlAsText(withoutFrontMatter(markdown));
}

} // namespace vd
