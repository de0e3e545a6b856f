// Runs in pdf.js's worker, loaded before pdf.js's own script (see pdf-start.js), which as built
// here calls it where pdf.js has mapped a font's codes to its glyphs (see pdf-worker.cmake).
//
// A PDF font that carries no ToUnicode map says nothing of the characters its codes stand for.
// pdf.js then guesses: a symbolic TrueType font without an encoding is read as if its codes were
// Mac Roman or Windows letters, a CID font's codes as if they were Unicode. For a font of
// letters that is often right; for a maths font made by a word processor it reads "%=*" where
// the page shows a sum and an integral. The font program itself often knows better: its
// Unicode cmap and its glyph names. Here each code's glyph is looked up in them; where the font
// names any of its glyphs, the glyphs it does not name read as U+FFFD (which the copy leaves
// out) rather than as a guessed letter. A font that names none keeps pdf.js's guess.
//
// It sets nothing for the script after it but this one function.

self.VaredidaGlyphText = (function () {
  'use strict';

  function isPrivateUse(code) {
    return (code >= 0xe000 && code <= 0xf8ff) || code >= 0xf0000;
  }

  // The glyph → character map of a TrueType or OpenType font's Unicode cmap subtables (formats
  // 4, 6 and 12), the first character for each glyph. Private-use characters say nothing.
  function unicodeCmap(data) {
    const glyphs = new Map();
    if (!data || data.length < 4)
      return glyphs;
    const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
    const u16 = at => view.getUint16(at), u32 = at => view.getUint32(at);
    const add = (code, glyph) => {
      if (glyph > 0 && code > 0 && !isPrivateUse(code) && !glyphs.has(glyph))
        glyphs.set(glyph, String.fromCodePoint(code));
    };
    const count = u16(2);
    for (let t = 0; t < count && 4 + 8 * t + 8 <= data.length; t++) {
      const platform = u16(4 + 8 * t), encoding = u16(6 + 8 * t), offset = u32(8 + 8 * t);
      const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
      if (!unicode || offset + 4 > data.length)
        continue;
      try {
        const format = u16(offset);
        if (format === 4) {
          const segments = u16(offset + 6) / 2;
          const ends = offset + 14, starts = ends + 2 * segments + 2;
          const deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
          for (let s = 0; s < segments; s++) {
            const end = u16(ends + 2 * s), start = u16(starts + 2 * s);
            const delta = u16(deltas + 2 * s), range = u16(ranges + 2 * s);
            for (let c = start; c <= end && c !== 0xffff; c++) {
              let glyph;
              if (range === 0) {
                glyph = (c + delta) & 0xffff;
              } else {
                glyph = u16(ranges + 2 * s + range + 2 * (c - start));
                if (glyph !== 0)
                  glyph = (glyph + delta) & 0xffff;
              }
              add(c, glyph);
            }
          }
        } else if (format === 6) {
          const first = u16(offset + 6), entries = u16(offset + 8);
          for (let i = 0; i < entries; i++)
            add(first + i, u16(offset + 10 + 2 * i));
        } else if (format === 12) {
          const groups = u32(offset + 12);
          for (let g = 0; g < groups; g++) {
            const at = offset + 16 + 12 * g;
            const start = u32(at), end = Math.min(u32(at + 4), start + 0xffff);
            for (let c = start; c <= end; c++)
              add(c, u32(at + 8) + (c - start));
          }
        }
      } catch (e) {
        // A subtable that runs past the table's end gives what it held up to there.
      }
    }
    return glyphs;
  }

  // The characters of a glyph name: "integral", "uni221E", "u1D465", "f_i", "summation.display".
  function nameText(name, lib) {
    if (!name || name === '.notdef')
      return null;
    let text = '';
    for (const part of name.split('.')[0].split('_')) {
      const code = lib.unicodeForGlyph(part, lib.glyphsUnicode);
      if (code <= 0 || isPrivateUse(code))
        return null;
      text += String.fromCodePoint(code);
    }
    return text || null;
  }

  // Called by pdf.js once a font's codes are mapped to its glyphs, before its text is read.
  return function (font, properties, tables, charCodeToGlyphId, lib) {
    if (properties.hasIncludedToUnicodeMap)
      return;
    const guessedCid = properties.composite &&
                       properties.toUnicode instanceof lib.IdentityToUnicodeMap;
    const guessedSimple = !properties.composite && font.isSymbolicFont && !properties.hasEncoding;
    if (!guessedCid && !guessedSimple)
      return;
    const cmap = unicodeCmap(tables.cmap && tables.cmap.data);
    const names = properties.glyphNames !== properties.defaultEncoding ? properties.glyphNames
                                                                        : null;
    const texts = [];
    let named = 0;
    charCodeToGlyphId.forEach((glyph, code) => {
      const text = cmap.get(glyph) || (names && nameText(names[glyph], lib));
      if (text)
        named++;
      texts[code] = text || '\ufffd';
    });
    if (named === 0)
      return;
    const unknown = code => {
      if (texts[code] === undefined)
        texts[code] = '\ufffd';
    };
    if (properties.composite)
      properties.cMap.forEach(unknown);
    else
      for (let code = 0; code < 256; code++)
        unknown(code);
    font.toUnicode = properties.toUnicode = new lib.ToUnicodeMap(texts);
    // The map is the font's own now: pdf.js's later guesses leave it alone.
    properties.hasIncludedToUnicodeMap = true;
  };
})();
