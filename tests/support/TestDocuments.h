#pragma once

// Documents that tests write into their temporary folders: PDF (plain or protected by a
// password), ZIP, Word (DOCX) and EPUB, made here so that each test shows what it reads.

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace vdtest {

namespace detail {

inline QByteArray rc4(const QByteArray& key, const QByteArray& data) {
    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + std::uint8_t(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        out[n] = char(std::uint8_t(data[n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
    return out;
}

inline QByteArray md5(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// The PDF standard security handler's padding of passwords.
inline QByteArray padPassword(const QByteArray& password) {
    static const QByteArray pad =
        QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    return (password.left(32) + pad).left(32);
}

inline std::uint32_t crc32(const QByteArray& data) {
    std::uint32_t crc = 0xffffffffu;
    for (char c : data) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray le(std::uint32_t value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

inline QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace detail

namespace detail {

inline QByteArray pdfString(const QString& text) {
    QByteArray bytes = text.toLatin1();
    bytes.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return "(" + bytes + ")";
}

// Objects a PDF holds after its pages', and the fonts among them that each page names in its
// resources ("/F2 9 0 R"). Made from the number of the first of them.
struct PdfExtras {
    QByteArray fonts;
    QList<QByteArray> objects;
};

// A PDF whose pages draw the given content streams, with the standard font Helvetica as /F1.
// With a user password the document is encrypted (RC4, 40 bits), so that it opens only with that
// password (and holds no further objects).
inline QByteArray pdfOf(const QList<QByteArray>& streams, const QByteArray& userPassword,
                        const std::function<PdfExtras(int)>& extrasFrom = {}) {
    // Objects: 1 catalog, 2 page tree, 3 font, then per page its page and its content.
    const qsizetype pageCount = streams.size();
    QList<QByteArray> objects(3 + 2 * pageCount);
    QByteArray kids;
    for (qsizetype p = 0; p < pageCount; ++p)
        kids += QByteArray::number(4 + 2 * p) + " 0 R ";
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

    const PdfExtras extras = extrasFrom ? extrasFrom(int(objects.size()) + 1) : PdfExtras{};
    objects << extras.objects;
    const bool encrypted = !userPassword.isEmpty();
    const QByteArray id = md5("varedida test document");
    const std::uint32_t permissions = 0xfffffffcu; // everything allowed (-4)
    QByteArray fileKey, owner, user;
    if (encrypted) {
        owner = rc4(md5(padPassword(userPassword)).left(5), padPassword(userPassword));
        fileKey = md5(padPassword(userPassword) + owner + le(permissions, 4) + id).left(5);
        user = rc4(fileKey, padPassword({}));
    }
    for (qsizetype p = 0; p < pageCount; ++p) {
        const int pageObject = int(4 + 2 * p), contentObject = pageObject + 1;
        QByteArray stream = streams[p];
        if (encrypted)
            stream =
                rc4(md5(fileKey + le(std::uint32_t(contentObject), 3) + QByteArray(2, 0)).left(10),
                    stream);
        objects[pageObject - 1] =
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
            QByteArray::number(contentObject) + " 0 R /Resources << /Font << /F1 3 0 R " +
            extras.fonts + " >> >> >>";
        objects[contentObject - 1] = "<< /Length " + QByteArray::number(stream.size()) +
                                     " >>\nstream\n" + stream + "\nendstream";
    }
    if (encrypted)
        objects << "<< /Filter /Standard /V 1 /R 2 /O <" + owner.toHex() + "> /U <" + user.toHex() +
                       "> /P -4 >>";

    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R";
    if (encrypted)
        out += " /Encrypt " + QByteArray::number(objects.size()) + " 0 R";
    out += " /ID [<" + id.toHex() + "> <" + id.toHex() + ">] >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace detail

// A PDF of the given pages, each showing its lines one under the other in a standard font
// (Latin-1 text only). With a user password the document is encrypted (RC4, 40 bits), so that
// it opens only with that password.
inline QByteArray makePdf(const QList<QStringList>& pages, const QByteArray& userPassword = {}) {
    QList<QByteArray> streams;
    for (const QStringList& lines : pages) {
        QByteArray stream = "BT /F1 18 Tf 72 720 Td 24 TL\n";
        for (const QString& line : lines)
            stream += detail::pdfString(line) + " Tj T*\n";
        streams << stream + "ET";
    }
    return detail::pdfOf(streams, userPassword);
}

// A piece of text placed on a PDF page: its baseline's start (points from the page's lower left
// corner; the page is 612 by 792) and its size.
struct PdfText {
    double x, y, size;
    QString text;
};

// A PDF whose pages show the given pieces of text where they are placed (Latin-1 text only).
inline QByteArray makePlacedPdf(const QList<QList<PdfText>>& pages) {
    QList<QByteArray> streams;
    for (const QList<PdfText>& pieces : pages) {
        QByteArray stream = "BT\n";
        for (const PdfText& piece : pieces)
            stream += "/F1 " + QByteArray::number(piece.size) + " Tf 1 0 0 1 " +
                      QByteArray::number(piece.x) + " " + QByteArray::number(piece.y) + " Tm " +
                      detail::pdfString(piece.text) + " Tj\n";
        streams << stream + "ET";
    }
    return detail::pdfOf(streams, {});
}

// A typeset manual of four pages: the running head "Programming with libfoo" at the top of each
// page (and the same words as the title of the first), the page number at each foot, a
// contents list with leader dots, words broken by a hyphen at a line's end (one across a page
// break, and the compound "well-known"), a footnote marker "1" raised after "powers", and the
// same last line of text, "BZ_PARAM_ERROR", at the same place on pages 2 to 4.
inline QByteArray makeManualPdf() {
    const QString head = QStringLiteral("Programming with libfoo");
    const QList<QStringList> bodies = {
        {QStringLiteral("Contents"), QStringLiteral("Introduction . . . . . . . . . . 2"),
         QStringLiteral("Usage.......................3"), QStringLiteral("First words of the"),
         QStringLiteral("manual, which are appli-")},
        {QStringLiteral("cable to programs that use the library, in every environ-"),
         QStringLiteral("ment. It follows a well-"), QStringLiteral("known rule: the well-known"),
         QStringLiteral("rule of small steps. The text"), QStringLiteral("goes on here."),
         QStringLiteral("BZ_PARAM_ERROR")},
        {QStringLiteral("Numbers are raised to powers"), QStringLiteral("and the page ends"),
         QStringLiteral("with three more"), QStringLiteral("lines of the"),
         QStringLiteral("last chapter."), QStringLiteral("BZ_PARAM_ERROR")},
        {QStringLiteral("The end of the manual"), QStringLiteral("is near, with"),
         QStringLiteral("a few lines"), QStringLiteral("more to read"), QStringLiteral("here."),
         QStringLiteral("BZ_PARAM_ERROR")}};
    QList<QList<PdfText>> pages;
    for (qsizetype p = 0; p < bodies.size(); ++p) {
        QList<PdfText> page{{72, 760, 9, head}};
        if (p == 0)
            page << PdfText{72, 700, 20, head};
        double y = 660;
        for (const QString& line : bodies[p]) {
            page << PdfText{72, y, 12, line};
            y -= 16;
        }
        page << PdfText{300, 40, 9, QString::number(p + 1)};
        pages << page;
    }
    // A footnote marker, raised and smaller, glued to "powers" on the third page.
    pages[2].insert(2, PdfText{243, 665, 7, QStringLiteral("1")});
    return makePlacedPdf(pages);
}

namespace detail {

inline QByteArray be(std::uint32_t value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

// A TrueType font of four glyphs (squares), as a word processor embeds a maths font: a symbol
// cmap (3,0) that maps the codes 0xF021 to 0xF024 (bytes "!" to "$") to glyphs 1 to 4, a Unicode
// cmap (3,1) that knows only glyph 1 (U+2211 ∑), glyph names "bigsum", "integral" (∫),
// "uni221E" (∞) and "glyph4", and names of the font in Windows records only.
inline QByteArray symbolFont() {
    const int glyphs = 5;
    QByteArray glyf, loca;
    for (int g = 0; g < glyphs; ++g) {
        loca += be(std::uint32_t(glyf.size() / 2), 2);
        if (g == 0)
            continue;                                                      // .notdef draws nothing
        glyf += be(1, 2) + be(50, 2) + be(0, 2) + be(550, 2) + be(700, 2); // one contour, box
        glyf += be(3, 2) + be(0, 2) + QByteArray(4, '\x01');               // 4 points on curve
        for (int x : {50, 500, 0, -500})                                   // x deltas
            glyf += be(std::uint16_t(std::int16_t(x)), 2);
        for (int y : {0, 0, 700, 0}) // y deltas
            glyf += be(std::uint16_t(std::int16_t(y)), 2);
    }
    loca += be(std::uint32_t(glyf.size() / 2), 2);

    // A format 4 subtable mapping [first, first + count) to glyphs 1.., and 0xFFFF's segment.
    const auto format4 = [](std::uint16_t first, int count) {
        QByteArray t = be(4, 2) + be(32, 2) + be(0, 2) + be(4, 2) + be(4, 2) + be(1, 2) + be(0, 2);
        t += be(first + count - 1, 2) + be(0xffff, 2) + be(0, 2);
        t += be(first, 2) + be(0xffff, 2);
        t += be(std::uint16_t(1 - first), 2) + be(1, 2);
        t += be(0, 2) + be(0, 2);
        return t;
    };
    const QByteArray symbol = format4(0xf021, 4), unicode = format4(0x2211, 1);
    const QByteArray cmap = be(0, 2) + be(2, 2) + be(3, 2) + be(0, 2) + be(20, 4) + be(3, 2) +
                            be(1, 2) + be(std::uint32_t(20 + symbol.size()), 4) + symbol + unicode;

    const QByteArray head = be(0x00010000, 4) + be(0x00010000, 4) + be(0, 4) + be(0x5f0f3cf5, 4) +
                            be(0x000b, 2) + be(1000, 2) + QByteArray(16, '\0') + be(0, 2) +
                            be(0, 2) + be(600, 2) + be(700, 2) + be(0, 2) + be(8, 2) + be(2, 2) +
                            be(0, 2) + be(0, 2);
    const QByteArray hhea = be(0x00010000, 4) + be(800, 2) + be(std::uint16_t(-200), 2) + be(0, 2) +
                            be(600, 2) + be(0, 2) + be(0, 2) + be(550, 2) + be(1, 2) + be(0, 2) +
                            be(0, 2) + QByteArray(8, '\0') + be(0, 2) + be(glyphs, 2);
    QByteArray hmtx;
    for (int g = 0; g < glyphs; ++g)
        hmtx += be(600, 2) + be(50, 2);
    const QByteArray maxp = be(0x00010000, 4) + be(glyphs, 2) + be(4, 2) + be(1, 2) + be(0, 2) +
                            be(0, 2) + be(2, 2) + QByteArray(16, '\0');
    const QList<QByteArray> names{"bigsum", "integral", "uni221E", "glyph4"};
    QByteArray post = be(0x00020000, 4) + QByteArray(28, '\0') + be(glyphs, 2) + be(0, 2);
    for (qsizetype n = 0; n < names.size(); ++n)
        post += be(std::uint32_t(258 + n), 2);
    for (const QByteArray& n : names)
        post += char(n.size()) + n;
    const QByteArray family = QByteArray::fromRawData("\0M\0a\0t\0h", 8);
    QByteArray name = be(0, 2) + be(2, 2) + be(6 + 2 * 12, 2);
    for (int id : {1, 4})
        name += be(3, 2) + be(1, 2) + be(0x409, 2) + be(std::uint32_t(id), 2) +
                be(std::uint32_t(family.size()), 2) + be(0, 2);
    name += family;

    const QList<QPair<QByteArray, QByteArray>> tables{
        {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx},
        {"loca", loca}, {"maxp", maxp}, {"name", name}, {"post", post}};
    const int count = int(tables.size());
    QByteArray font = be(0x00010000, 4) + be(std::uint32_t(count), 2) + be(128, 2) + be(3, 2) +
                      be(std::uint32_t(16 * count - 128), 2);
    QByteArray data;
    std::uint32_t offset = std::uint32_t(12 + 16 * count);
    for (const auto& [tag, table] : tables) {
        font += tag + be(0, 4) + be(offset + std::uint32_t(data.size()), 4) +
                be(std::uint32_t(table.size()), 4);
        data += table;
        while (data.size() % 4)
            data += '\0';
    }
    return font + data;
}

} // namespace detail

// A page of maths in the font of detail::symbolFont(), which the PDF embeds without a map of its
// codes to characters, once as a simple font (the bytes "!\"#$" after "Sum of the series:") and
// once as a CID font (the codes 1 to 4 after "Again, in a CID font:"). The font tells what three
// of the four glyphs are: ∑∫∞.
inline QByteArray makeSymbolFontPdf() {
    const QByteArray stream = "BT /F1 14 Tf 72 700 Td (Sum of the series: ) Tj /F2 14 Tf (!\"#$) "
                              "Tj ET\nBT /F1 14 Tf 72 670 Td (Again, in a CID font: ) Tj /F3 14 "
                              "Tf <0001000200030004> Tj ET";
    return detail::pdfOf({stream}, {}, [](int first) {
        const QByteArray font = detail::symbolFont();
        const auto ref = [first](int n) { return QByteArray::number(first + n) + " 0 R"; };
        const QByteArray fontName = "/ABCDEF+CambriaMath";
        return detail::PdfExtras{
            "/F2 " + ref(0) + " /F3 " + ref(3),
            {"<< /Type /Font /Subtype /TrueType /BaseFont " + fontName +
                 " /FirstChar 33 /LastChar 36 /Widths [600 600 600 600] /FontDescriptor " + ref(1) +
                 " >>",
             "<< /Type /FontDescriptor /FontName " + fontName +
                 " /Flags 4 /FontBBox [0 -200 600 800] /ItalicAngle 0 /Ascent 800 /Descent -200"
                 " /CapHeight 700 /StemV 80 /FontFile2 " +
                 ref(2) + " >>",
             "<< /Length " + QByteArray::number(font.size()) + " /Length1 " +
                 QByteArray::number(font.size()) + " >>\nstream\n" + font + "\nendstream",
             "<< /Type /Font /Subtype /Type0 /BaseFont " + fontName +
                 " /Encoding /Identity-H /DescendantFonts [" + ref(4) + "] >>",
             "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + fontName +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                 " /FontDescriptor " +
                 ref(1) + " /DW 600 /CIDToGIDMap /Identity >>"}};
    });
}

// A news page: navigation ("Home Prev Next"), a search form ("Search the site"), an article
// (its title, three paragraphs, readers' comments after the first ("Reader comment 1: ...") and a
// numbered list: "1. The Lena", "2. The Yenisei"), a sidebar
// ("Related stories") and a footer ("Copyright").
inline QString articlePage() {
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"en\"><head><title>Rivers in winter</title></head><body>"
               "<header><nav><a href=\"#\">Home</a> <a href=\"#\">Prev</a> <a href=\"#\">Next</a>"
               "</nav><form><label>Search the site <input name=\"q\"></label></form></header>"
               "<main><article><h1>Rivers in winter</h1>"
               "<p>The northern rivers freeze for half of the year, and the towns along them "
               "change "
               "their ways: boats are drawn up on the banks, and the ice becomes a road for trucks "
               "and buses that cannot cross the water in summer.</p>") +
           // Readers' comments inside the article, longer than a few lines.
           [] {
               QString comments = QStringLiteral("<div class=\"comments\">");
               for (int i = 1; i <= 6; ++i)
                   comments += QStringLiteral("<p>Reader comment %1: I drove on the river ice "
                                              "once, and I would do it again next winter.</p>")
                                   .arg(i);
               return comments + QStringLiteral("</div>");
           }() +
           QStringLiteral(
               "<p>Two rivers carry most of the winter traffic, each of them wider than many "
               "lakes, "
               "and each with a road marked out on its ice from December to April by the people "
               "who "
               "live beside it.</p><ol><li>The Lena, which runs north to the Laptev Sea.</li>"
               "<li>The Yenisei, which drains the middle of Siberia.</li></ol>"
               "<p>When the spring comes the ice breaks up in a few days, the water rises over the "
               "banks, and the ice roads close.</p></article></main>"
               "<aside><h2>Related stories</h2><ul><li><a href=\"#\">Lakes</a></li>"
               "<li><a href=\"#\">Roads</a></li></ul></aside>"
               "<footer>Copyright 2026 The Example News. All rights reserved.</footer>"
               "</body></html>");
}

// A one-page PDF.
inline QByteArray makePdf(const QStringList& lines) {
    return makePdf(QList<QStringList>{lines});
}

// A ZIP archive of the given files, stored without compression, in the given order.
inline QByteArray makeZip(const QList<QPair<QString, QByteArray>>& files) {
    using detail::le;
    QByteArray out, directory;
    for (const auto& [name, data] : files) {
        const QByteArray fileName = name.toUtf8();
        const std::uint32_t crc = detail::crc32(data);
        const QByteArray common =
            le(20, 2) + le(0x0800, 2) /* UTF-8 names */ + le(0, 2) + le(0, 2) + le(0x21, 2) +
            le(crc, 4) + le(std::uint32_t(data.size()), 4) + le(std::uint32_t(data.size()), 4) +
            le(std::uint32_t(fileName.size()), 2) + le(0, 2);
        directory += le(0x02014b50, 4) + le(20, 2) + common + le(0, 2) + le(0, 2) + le(0, 2) +
                     le(0, 4) + le(std::uint32_t(out.size()), 4) + fileName;
        out += le(0x04034b50, 4) + common + fileName + data;
    }
    const std::uint32_t directoryOffset = std::uint32_t(out.size());
    out += directory;
    out += le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(std::uint32_t(files.size()), 2) +
           le(std::uint32_t(files.size()), 2) + le(std::uint32_t(directory.size()), 4) +
           le(directoryOffset, 4) + le(0, 2);
    return out;
}

// A Word document: a heading, then the paragraphs, then a table of the given cells (one row),
// then a link to `linkTarget` with the text `linkText` (none when empty).
// With `numbered`, those paragraphs follow as the items of a numbered list (1., 2., ...).
inline QByteArray makeDocx(const QString& heading, const QStringList& paragraphs,
                           const QStringList& cells = {}, const QString& linkText = {},
                           const QString& linkTarget = {}, const QStringList& numbered = {}) {
    using detail::xmlEscaped;
    const auto run = [](const QString& text) {
        return QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>")
            .arg(xmlEscaped(text));
    };
    QString body = QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>%1</w:p>")
                       .arg(run(heading));
    for (const QString& p : paragraphs)
        body += QStringLiteral("<w:p>%1</w:p>").arg(run(p));
    if (!cells.isEmpty()) {
        body += QStringLiteral("<w:tbl><w:tr>");
        for (const QString& c : cells)
            body += QStringLiteral("<w:tc><w:p>%1</w:p></w:tc>").arg(run(c));
        body += QStringLiteral("</w:tr></w:tbl>");
    }
    if (!linkText.isEmpty())
        body += QStringLiteral("<w:p><w:hyperlink r:id=\"rIdLink\">%1</w:hyperlink></w:p>")
                    .arg(run(linkText));
    for (const QString& p : numbered)
        body += QStringLiteral("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/>"
                               "</w:numPr></w:pPr>%1</w:p>")
                    .arg(run(p));
    const QString numbering = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
        "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>");
    const QString document =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<w:body>%1</w:body></w:document>")
            .arg(body);
    const QString styles = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "</w:style></w:styles>");
    const QString documentRels =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rIdStyles\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>"
            "<Relationship Id=\"rIdNumbering\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "numbering\" Target=\"numbering.xml\"/>%1</Relationships>")
            .arg(linkTarget.isEmpty()
                     ? QString()
                     : QStringLiteral("<Relationship Id=\"rIdLink\" "
                                      "Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                      "2006/relationships/hyperlink\" Target=\"%1\" "
                                      "TargetMode=\"External\"/>")
                           .arg(xmlEscaped(linkTarget)));
    return makeZip({
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {QStringLiteral("word/document.xml"), document.toUtf8()},
        {QStringLiteral("word/styles.xml"), styles.toUtf8()},
        {QStringLiteral("word/numbering.xml"), numbering.toUtf8()},
        {QStringLiteral("word/_rels/document.xml.rels"), documentRels.toUtf8()},
    });
}

// An EPUB book of the given chapters (title, XHTML body), in reading order. Chapters named in
// `missing` are listed in the book's contents but left out of the archive.
inline QByteArray makeEpub(const QString& title, const QList<QPair<QString, QString>>& chapters,
                           const QList<int>& missing = {}) {
    using detail::xmlEscaped;
    QString manifest, spine;
    QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("mimetype"), "application/epub+zip"},
        {QStringLiteral("META-INF/container.xml"),
         "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
         "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
         "</rootfiles></container>"},
    };
    QList<QPair<QString, QByteArray>> chapterFiles;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const QString id = QStringLiteral("ch%1").arg(i + 1);
        manifest += QStringLiteral("<item id=\"%1\" href=\"%1.xhtml\" "
                                   "media-type=\"application/xhtml+xml\"/>")
                        .arg(id);
        spine += QStringLiteral("<itemref idref=\"%1\"/>").arg(id);
        if (missing.contains(int(i)))
            continue;
        chapterFiles.append(
            {QStringLiteral("OEBPS/%1.xhtml").arg(id),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>%1</title>"
                            "</head><body>%2</body></html>")
                 .arg(xmlEscaped(chapters[i].first), chapters[i].second)
                 .toUtf8()});
    }
    files.append({QStringLiteral("OEBPS/content.opf"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                                 "unique-identifier=\"id\"><metadata "
                                 "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                                 "<dc:identifier id=\"id\">urn:uuid:varedida-test</dc:identifier>"
                                 "<dc:title>%1</dc:title><dc:language>en</dc:language></metadata>"
                                 "<manifest>%2</manifest><spine>%3</spine></package>")
                      .arg(xmlEscaped(title), manifest, spine)
                      .toUtf8()});
    files.append(chapterFiles);
    return makeZip(files);
}

} // namespace vdtest
