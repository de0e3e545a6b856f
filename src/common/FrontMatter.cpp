/*
 * Strips a YAML ("---") or TOML ("+++") metadata block from the start of Markdown.
 * withoutFrontMatter reads the opening fence and then walks up to kMaxLines lines, asking
 * isMetadataLine about each one. The text comes back unchanged unless a closing fence is reached
 * before any line that does not read as metadata.
 */
#include "common/FrontMatter.h"

#include <QRegularExpression>
#include <QStringList>

namespace vd {

namespace {

constexpr int kMaxLines = 500; // metadata longer than this is more likely text

bool isMetadataLine(const QString& line, bool toml) {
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

QString withoutFrontMatter(const QString& markdown) {
    // The BOM is ignored while parsing. A stripped result has no BOM, and an unchanged result
    // keeps it.
    const bool bom = markdown.startsWith(QChar(0xFEFF));
    const QString text = bom ? markdown.mid(1) : markdown;
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    // A text with no newline cannot hold an opening fence line and a closing one.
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
        // "..." closes a YAML block only.
        if (trimmed == opening || (!toml && trimmed == QLatin1String("...")))
            return text.mid(std::min(lineEnd + 1, text.size()));
        if (!isMetadataLine(line, toml))
            return markdown;
        start = lineEnd + 1;
    }
    return markdown; // never closed: not a metadata block
}

} // namespace vd
